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
        // b.mp4 and d.mp4 have one date: they keep their order.
        {2, {"z", "m", "b.mp4", "d.mp4", "g.mp3", "c.txt", "a.png", "e.zip", "f.bin"}},
        {3, {"z", "m", "b.mp4", "d.mp4", "g.mp3", "c.txt", "a.png", "e.zip", "f.bin"}},
        {4, {"z", "m", "d.mp4", "b.mp4", "g.mp3", "c.txt", "a.png", "e.zip", "f.bin"}}, // 99 < 100
        {5, {"z", "m", "b.mp4", "d.mp4", "g.mp3", "c.txt", "a.png", "e.zip", "f.bin"}},
        {9, {"z", "m", "b.mp4", "d.mp4", "g.mp3", "c.txt", "a.png", "e.zip", "f.bin"}},
    };
    for (const auto &[type, expected] : cases) {
        auto files = list();
        XXProtectFileWrapper::sortFileArray(files, type);
        EXPECT_EQ(Names(files), expected) << "type " << type;
    }
    // Sizes as numbers; a folder before a file in every order.
    const std::pair<int, V> sizeCases[] = {
        {0, {"z", "x100", "x40", "x5"}}, {1, {"z", "x5", "x40", "x100"}},
        {4, {"z", "x5", "x40", "x100"}}, {5, {"z", "x100", "x40", "x5"}},
        {2, {"z", "x40", "x5", "x100"}}, {3, {"z", "x100", "x5", "x40"}},
    };
    for (const auto &[type, expected] : sizeCases) {
        std::vector<ProtectWrapperPtr> sizes = {File("x5", 5), File("x40", 40), File("x100", 100),
                                                Folder("z")};
        sizes[0]->createTime = 20; // an hour that came twice: the time decides, not the text
        sizes[0]->createDateString = "2024-10-27 02:30:00";
        sizes[1]->createTime = 10;
        sizes[1]->createDateString = "2024-10-27 02:40:00";
        sizes[2]->createTime = 30;
        XXProtectFileWrapper::sortFileArray(sizes, type);
        EXPECT_EQ(Names(sizes), expected) << "type " << type;
    }
    std::vector<ProtectWrapperPtr> dates = {File("d2", 1, "2024-02-01 00:00:00"),
                                            File("d1", 1, "2023-12-31 23:59:59")};
    XXProtectFileWrapper::sortFileArray(dates, 2);
    EXPECT_EQ(Names(dates), (V{"d1", "d2"}));
    XXProtectFileWrapper::sortFileArray(dates, 3);
    EXPECT_EQ(Names(dates), (V{"d2", "d1"}));
}

// Copies share nothing with the original; entries are found by path and
// folder flag, names with any bytes too.
TEST(VaultTree, CopiesAndFindingByPath) {
    ProtectWrapperPtr container = XXProtectFileWrapper::makeContainerWithRoot();
    ProtectWrapperPtr root = container->allSubFileArray[0];
    ProtectWrapperPtr docs = Folder("Docs");
    docs->parentFolderPath = "/";
    root->addChild(docs);
    ProtectWrapperPtr a = File("a.txt", 3);
    a->parentFolderPath = "/Docs";
    docs->addChild(a);
    ProtectWrapperPtr odd = File("x/y\xff", 1); // a damaged vault's name
    odd->parentFolderPath = "/Docs";
    docs->addChild(odd);
    ProtectWrapperPtr twin = File("Docs", 2); // a file beside the folder, same name
    twin->parentFolderPath = "/";
    root->addChild(twin);

    struct Case {
        const char *path;
        bool isDirectory;
        ProtectWrapperPtr expected;
    } const cases[] = {
        {"/", true, root},
        {"/Docs", true, docs},
        {"/Docs", false, twin},
        {"/Docs/a.txt", false, a},
        {"/Docs/a.txt", true, nullptr},
        {"/Docs/x/y\xff", false, odd},
        {"//Docs", true, nullptr},
        {"/docs", true, nullptr},
        {"/Docs/a.txt/b", false, nullptr},
    };
    for (const Case &c : cases)
        EXPECT_EQ(findProtectWrapper(container, c.path, c.isDirectory), c.expected) << c.path;

    std::vector<ProtectWrapperPtr> found;
    ProtectWrapperPtr copy = copyTree(*container, {a.get(), root.get(), nullptr}, &found);
    ASSERT_EQ(found.size(), 3u);
    ProtectWrapperPtr copiedA = findProtectWrapper(copy, "/Docs/a.txt", false);
    ASSERT_TRUE(copiedA);
    EXPECT_EQ(found[0], copiedA);
    EXPECT_EQ(found[1], copy->allSubFileArray[0]);
    EXPECT_EQ(found[2], nullptr);
    EXPECT_NE(copiedA, a);
    EXPECT_EQ(copiedA->parentWrapper.lock()->fileName, "Docs");
    EXPECT_NE(copiedA->parentWrapper.lock(), docs);
    EXPECT_EQ(copy->allSubFileArray[0]->iconName(), "main44");
    EXPECT_TRUE(copy->isRootContainerWrapper && copy->allSubFileArray[0]->isRootWrapper);
    copiedA->fileName = "changed";
    EXPECT_EQ(a->fileName, "a.txt");
}

TEST(VaultTree, NamesThatAreNotUtf8ShowRepaired) {
    ProtectWrapperPtr w = File("bad\xff\xfe.txt", 1);
    EXPECT_EQ(w->fileName, "bad\xff\xfe.txt") << "the vault's bytes stay";
    EXPECT_EQ(w->displayName(), "bad\xef\xbf\xbd\xef\xbf\xbd.txt");
    EXPECT_EQ(File("中文名.txt", 1)->displayName(), "中文名.txt");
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
    auto tree = std::any_cast<VaultTreeCopy>(got->successValue);
    EXPECT_TRUE(tree.loopedFolders.empty());
    const ProtectWrapperPtr &container = tree.container;
    const ProtectWrapperPtr &root = container->allSubFileArray.at(0);
    EXPECT_EQ(
        Names(root->allSubFileArray),
        (std::vector<std::string>{"Docs", "hello.txt", "zero.bin", "Ärger ü.txt", "中文名.txt"}))
        << "zero.bin, of size 0, is listed";
    const ProtectWrapperPtr &zero = root->allSubFileArray[2];
    EXPECT_EQ(zero->fileSize, 0u);
    EXPECT_EQ(zero->fileType, kFileOther);
    EXPECT_EQ(zero->fullPath(), "/zero.bin");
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
    EXPECT_EQ(notes->createDateString, XXTool::shareTool().formattedDate(notes->createTime))
        << "local time";
    EXPECT_GT(notes->createTime, 0);
    EXPECT_TRUE(docs->allSubFileArray[0]->isDirectory) << "an empty folder is listed";
    EXPECT_EQ(protectWrapperSize(*root), 3509u + 40000u + 14u + 8u + 5000u);
    manager.logOutComplate(keep);
    manager.waitUntilIdle();
}

} // namespace
} // namespace mac
