// The program's own clipboard records: a round trip, records of another
// run or drive ignored, damaged content refused, entries found again in a
// tree.
#include <gtest/gtest.h>

#include "mac/core/paste_model.h"

namespace mac {
namespace {

TEST(PasteRecords, RoundTripAndForeignRecords) {
    const std::vector<PasteRecord> records = {
        {true, "/Docs", true}, {false, "/a\\b\nc.txt", false}, {false, "/中文名.txt", true}};
    const std::string own = EncodeRecords(RunToken(), "/media/u/USB", records);
    EXPECT_EQ(DecodeRecords(own, RunToken(), "/media/u/USB"), records);
    struct Case {
        std::string content, drive;
        const char *why;
    } const refused[] = {
        {EncodeRecords("another-run", "/media/u/USB", records), "/media/u/USB", "another run"},
        {own, "/media/u/OTHER", "another drive"},
        {own.substr(0, own.size() - 5) + "\\q\n", "/media/u/USB", "a bad escape"},
        {"file:///home/u/a.txt\n", "/media/u/USB", "another program's text"},
        {"", "/media/u/USB", "nothing"},
    };
    for (const Case &c : refused)
        EXPECT_FALSE(DecodeRecords(c.content, RunToken(), c.drive)) << c.why;
    EXPECT_EQ(DecodeRecords(EncodeRecords(RunToken(), "/d", {}), RunToken(), "/d"),
              std::vector<PasteRecord>{})
        << "an empty offer decodes, and pastes nothing";
}

TEST(PasteRecords, EntriesAreFoundByPathAndKind) {
    ProtectWrapperPtr container = XXProtectFileWrapper::makeContainerWithRoot();
    ProtectWrapperPtr root = container->allSubFileArray[0];
    auto add = [&](const char *name, bool dir) {
        ProtectWrapperPtr w = XXProtectFileWrapper::make();
        w->fileName = name;
        w->isDirectory = dir;
        w->parentFolderPath = root->fullPath();
        root->addChild(w);
        return w;
    };
    ProtectWrapperPtr docs = add("Docs", true), file = add("a.txt", false);
    std::vector<ProtectWrapperPtr> found = FindRecords(container, {{false, "/Docs", true},
                                                                   {true, "/Docs", true},
                                                                   {false, "/a.txt", false},
                                                                   {false, "/gone.txt", true}});
    EXPECT_EQ(found, (std::vector<ProtectWrapperPtr>{docs, file}))
        << "a folder is not taken for a file of its path; what is gone is dropped";
    EXPECT_EQ(RecordsOf({root, docs}, false), (std::vector<PasteRecord>{{true, "/Docs", false}}))
        << "the vault itself is never a record";
}

} // namespace
} // namespace mac
