# The include boundaries, checked by the compiler.
#
# Each case compiles a file holding only `#include "<header>"` with the
# include folders that linking <target> gives another folder, and expects
# the header to be found or to be missing. A missing case passes only on the
# compiler's "not found" message for that header, so a probe that fails for
# another reason fails the test.

set(VL_BOUNDARY_CASES
  # other folders: the core's public header only
  "fs|fs/fs.h|found"
  "fs|fs/vault.h|missing"
  "fs|fs/index.h|missing"
  "fs|cli/session.h|missing"
  # the benchmark's bound: the compressor and the cipher, nothing more
  "fs_bench_bound|fs/compress.h|found"
  "fs_bench_bound|fs/crypto.h|found"
  "fs_bench_bound|fs/object.h|missing"
  # the tool: its headers are private
  "vaultline_cli|fs/fs.h|found"
  "vaultline_cli|session.h|missing"
  "vaultline_cli|cli/session.h|missing"
  "vaultline_cli|fs/vault.h|missing"
  # the mount's file system: one public header; the tool's stay private
  "vaultline_fuse|fuse/vault_mount.h|found"
  "vaultline_fuse|fuse/vault_ops.h|missing"
  "vaultline_fuse|cli/session.h|missing"
  # the UTF-8 rule: below the core and the platform stand-ins, which both reach it
  "vl_text|text/utf8.h|found"
  "vl_text|fs/fs.h|missing"
  "vl_text|platform/os/host.h|missing"
  "fs|text/utf8.h|found"
  "platform_os|text/utf8.h|found"
  # the platform stand-ins know nothing of vaults
  "platform_ui|platform/ui/host.h|found"
  "platform_ui|fs/fs.h|missing"
  "platform_os|platform/os/host.h|found"
  "platform_os|fs/fs.h|missing"
  "platform_os|platform/os/parallel.h|found"
  "platform_os|cli/args.h|missing"
  "platform_probe|platform/probe/probe_file.h|found"
  "platform_probe|platform/ui/host.h|missing"
  "platform_gtk|platform/gtk/gtk_probe.h|found"
  "platform_gtk|fs/fs.h|missing"
  "platform_gtk|platform/ui/host.h|missing"
  # backup and restore, shared by the tool and the desktop program: below both
  "vault_backup|backup/backup_slots.h|found"
  "vault_backup|fs/vault.h|missing"
  "vault_backup|win/app/settings.h|missing"
  "vault_backup|cli/session.h|missing"
  "vaultline_cli|backup/restore.h|found"
  "vaultline_cli|win/app/settings.h|missing"
  # what both desktop programs share: below both, and no windows
  "vault_app|app/session.h|found"
  "vault_app|backup/format.h|found"
  "vault_app|platform/os/desktop_files.h|found"
  "vault_app|fs/vault.h|missing"
  "vault_app|win/app/settings.h|missing"
  "vault_app|win/ui/main_wnd.h|missing"
  "vault_app|platform/ui/host.h|missing"
  "vault_app|cli/session.h|missing"
  "vault_backup|app/session.h|missing"
  "platform_os|app/session.h|missing"
  # the desktop program: the core through its public header only
  "win_app|win/app/settings.h|found"
  "win_app|app/session.h|found"
  "win_app|fs/vault.h|missing"
  # its application core knows no windows: the toolkit is the windows' own
  "win_app|platform/os/host.h|found"
  "win_app|platform/ui/host.h|missing"
  "win_app|win/ui/main_wnd.h|missing"
  "win_ui|win/ui/main_wnd.h|found"
  "win_ui|fs/index.h|missing"
  "win_ui|cli/session.h|missing"
  # the second desktop program's targets: the shared layer, never the first
  # program's folders or its window toolkit
  "mac_core|app/session.h|found"
  "mac_core|win/app/settings.h|missing"
  "mac_core|platform/ui/host.h|missing"
  "mac_ui|win/app/settings.h|missing"
  "mac_ui|win/ui/main_wnd.h|missing"
  "mac_ui|platform/ui/host.h|missing"
)

foreach(case IN LISTS VL_BOUNDARY_CASES)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 target)
  list(GET fields 1 header)
  list(GET fields 2 expect)
  if(NOT TARGET ${target})
    continue()
  endif()
  string(MAKE_C_IDENTIFIER "${target}_${header}" name)
  set(probe "${CMAKE_BINARY_DIR}/boundaries/${name}.cpp")
  file(CONFIGURE OUTPUT "${probe}" CONTENT "#include \"${header}\"\n")
  set(dirs "$<TARGET_PROPERTY:${target},INTERFACE_INCLUDE_DIRECTORIES>")
  add_test(NAME build.boundary.${name}
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only
            "$<$<BOOL:${dirs}>:-I$<JOIN:${dirs},;-I>>" "${probe}"
    COMMAND_EXPAND_LISTS)
  if(expect STREQUAL "missing")
    string(REPLACE "." "\\." pattern "${header}")
    set_tests_properties(build.boundary.${name} PROPERTIES
      PASS_REGULAR_EXPRESSION "${pattern}(: No such file or directory|' file not found)")
  endif()
endforeach()
