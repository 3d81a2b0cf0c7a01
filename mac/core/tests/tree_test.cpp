// The vault tree: the join rule, sorting, sizes, and the tree the manager
// loads from a fixture vault.
#include "mac/core/disk_file_manager.h"
#include "mac/core/protect_file_wrapper.h"
#include "test_support.h"

namespace fsys = std::filesystem;

namespace mac {
namespace {

ProtectWrapperPtr File(const char *name, uint64_t size, const char *date = "2024-01-01 00:00:00") {
    ProtectWrapperPtr w = XXProtectFileWrapper::make();
    w->fileName = name;
    w->fileSize = size;
    w->createDateString = date;
    w->fileType = XXTool::shareTool().changeFileTypeWithName(name);
    return w;
}

ProtectWrapperPtr Folder(const char *name) {
    ProtectWrapperPtr w = XXProtectFileWrapper::make();
    w->fileName = name;
    w->isDirectory = true;
    w->setIconName(kFolderIconName);
    return w;
}

std::vector<std::string> Names(const std::vector<ProtectWrapperPtr> &list) {
    std::vector<std::string> out;
    for (const auto &w : list)
        out.push_back(w->fileName);
    return out;
}

TEST(VaultTree, JoinRule) {
    EXPECT_EQ(joinVaultPath("", ""), "/");
    EXPECT_EQ(joinVaultPath("/", "Docs"), "/Docs");
    EXPECT_EQ(joinVaultPath("/Docs", "a.txt"), "/Docs/a.txt");
    ProtectWrapperPtr container = XXProtectFileWrapper::makeContainerWithRoot();
    ASSERT_EQ(container->allSubFileArray.size(), 1u);
    const ProtectWrapperPtr &root = container->allSubFileArray[0];
    EXPECT_TRUE(root->isRootWrapper && !root->isRootContainerWrapper);
    EXPECT_TRUE(container->isRootContainerWrapper);
    EXPECT_EQ(root->fullPath(), "/");
    EXPECT_EQ(root->iconName(), "main44");
    EXPECT_EQ(root->parentWrapper.lock(), container);
    EXPECT_EQ(container->parentWrapper.lock(), nullptr);
}

TEST(VaultTree, SortingByGroupThenByTheSortType) {
    using V = std::vector<std::string>;
    auto list = [] {
        return std::vector<ProtectWrapperPtr>{File("a.png", 5, "2024-03-01 00:00:00"),
                                              File("b.mp4", 100, "2024-01-01 00:00:00"),
                                              Folder("z"),
                                              File("c.txt", 40, "2024-02-01 00:00:00"),
                                              File("d.mp4", 99),
                                              File("e.zip", 1),
                                              File("f.bin", 7),
                                              File("g.mp3", 3),
                                              Folder("m")};
    };
    const std::pair<int, V> cases[] = {
        {0, {"m", "z", "b.mp4", "d.mp4", "g.mp3", "c.txt", "a.png", "e.zip", "f.bin"}},
        {1, {"z", "m", "d.mp4", "b.mp4", "g.mp3", "c.txt", "a.png", "e.zip", "f.bin"}},
        {4,
         {"z", "m", "b.mp4", "d.mp4", "g.mp3", "c.txt", "a.png", "e.zip", "f.bin"}}, // "100" < "99"
        {5, {"z", "m", "d.mp4", "b.mp4", "g.mp3", "c.txt", "a.png", "e.zip", "f.bin"}},
        {9, {"z", "m", "d.mp4", "b.mp4", "g.mp3", "c.txt", "a.png", "e.zip", "f.bin"}},
    };
    for (const auto &[type, expected] : cases) {
        auto files = list();
        XXProtectFileWrapper::sortFileArray(files, type);
        EXPECT_EQ(Names(files), expected) << "type " << type;
    }
    std::vector<ProtectWrapperPtr> sizes = {File("x5", 5), File("x40", 40), File("x100", 100)};
    XXProtectFileWrapper::sortFileArray(sizes, 4);
    EXPECT_EQ(Names(sizes), (V{"x100", "x40", "x5"}));
    std::vector<ProtectWrapperPtr> dates = {File("d2", 1, "2024-02-01 00:00:00"),
                                            File("d1", 1, "2023-12-31 23:59:59")};
    XXProtectFileWrapper::sortFileArray(dates, 2);
    EXPECT_EQ(Names(dates), (V{"d1", "d2"}));
    XXProtectFileWrapper::sortFileArray(dates, 3);
    EXPECT_EQ(Names(dates), (V{"d2", "d1"}));
}

TEST(VaultTree, SizesAndIcons) {
    ProtectWrapperPtr top = Folder("top");
    ProtectWrapperPtr sub = Folder("sub");
    top->addChild(File("a.txt", 10));
    top->addChild(sub);
    sub->addChild(File("b.mov", 32));
    EXPECT_EQ(protectWrapperSize(*top), 42u);
    SizeAndFileNum n = protectWrapperSizeAndFileNum(*top);
    EXPECT_EQ(n.size, 42u);
    EXPECT_EQ(n.number, 2);
    EXPECT_EQ(protectWrapperSizeAndFileNum(*top->allSubFileArray[0]).number, 1);
    EXPECT_EQ(allSelectedProtectFileSize({sub, top->allSubFileArray[0]}), 42u);
    EXPECT_EQ(Names(top->allSubFolderArray()), std::vector<std::string>{"sub"});
    EXPECT_EQ(top->iconName(), "NSFolder");
    EXPECT_EQ(top->allSubFileArray[0]->iconName(), "main47");
    ProtectWrapperPtr odd = File("x", 1);
    odd->fileType = 42;
    EXPECT_EQ(odd->iconName(), "main45");
    top->removeChild(sub);
    EXPECT_EQ(sub->parentWrapper.lock(), nullptr);
    EXPECT_EQ(protectWrapperSize(*top), 10u);
}

TEST(VaultTree, TheManagerLoadsAFixtureVault) {
    test::UseLanguage("en");
    test::TempFolder t;
    fsys::copy(std::string(VAULT_FIXTURE_DIR) + "/vault-basic", t.path,
               fsys::copy_options::recursive);
    XXDiskFileManager manager;
    std::optional<XXDiskResultObjct> got;
    auto keep = [&](const XXDiskResultObjct &r) { got = r; };
    manager.acquireProtectFileWithComplate(keep);
    manager.waitUntilIdle();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->errorEare(), "5+1");
    manager.startManagerWithDiskPath(t.path, keep);
    manager.loginWithPassword("correct horse", keep);
    manager.acquireProtectFileWithComplate(keep);
    manager.waitUntilIdle();
    ASSERT_TRUE(got && got->isSuccess()) << got->errorTips();
    auto container = std::any_cast<ProtectWrapperPtr>(got->successValue);
    const ProtectWrapperPtr &root = container->allSubFileArray.at(0);
    EXPECT_EQ(Names(root->allSubFileArray),
              (std::vector<std::string>{"Docs", "hello.txt", "Ärger ü.txt", "中文名.txt"}))
        << "zero.bin, of size 0, is not listed";
    const ProtectWrapperPtr &docs = root->allSubFileArray[0];
    EXPECT_EQ(docs->parentFolderPath, "/");
    EXPECT_EQ(docs->fullPath(), "/Docs");
    EXPECT_EQ(docs->parentWrapper.lock(), root);
    EXPECT_EQ(Names(docs->allSubFileArray),
              (std::vector<std::string>{"Empty", "notes.md", "report.pdf"}));
    const ProtectWrapperPtr &notes = docs->allSubFileArray[1];
    EXPECT_EQ(notes->parentFolderPath, "/Docs");
    EXPECT_EQ(notes->fullPath(), "/Docs/notes.md");
    EXPECT_EQ(notes->fileType, kFileDocument);
    EXPECT_EQ(notes->fileSize, 3509u);
    EXPECT_EQ(notes->createDateString.size(), 19u);
    EXPECT_TRUE(docs->allSubFileArray[0]->isDirectory) << "an empty folder is listed";
    EXPECT_EQ(protectWrapperSize(*root), 3509u + 40000u + 14u + 8u + 5000u);
    manager.logOutComplate(keep);
    manager.waitUntilIdle();
}

} // namespace
} // namespace mac
