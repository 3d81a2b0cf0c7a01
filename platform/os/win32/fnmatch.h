// <fnmatch.h> for the Windows build: fnmatch is declared with the other
// POSIX stand-ins in posix_win32.h, which every file of the build includes.
#ifndef PLATFORM_OS_WIN32_FNMATCH_H
#define PLATFORM_OS_WIN32_FNMATCH_H
#endif
