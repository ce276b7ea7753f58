// The built program with --json: standard output is one JSON document that a strict parser reads
// whole, with every medium's items, what was left out and why; a name that is not UTF-8 comes back
// byte for byte; an error is a document too, its record on standard error.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Support/TestSupportPosix.h"

namespace {

using nlohmann::json;
using VantorelTest::RunVantorel;
using VantorelTest::TTempDir;

std::string FromBase64(const std::string& text) {
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    unsigned buffer = 0;
    int bits = 0;
    for (const char c : text) {
        if (c == '=') {
            break;
        }
        buffer = (buffer << 6) | static_cast<unsigned>(digits.find(c));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    return bytes;
}

class Json : public testing::Test {
  protected:
    TTempDir Tree;
    std::string Films = Tree.MakeDir("Films");
};

TEST_F(Json, OneMediumIsOneDocumentOfItsItems) {
    for (const int size : {520, 500, 495, 470}) {
        Tree.MakeFile("Films/f" + std::to_string(size), size);
    }
    Tree.MakeFile("Films/caf\xE9", 5);  // not UTF-8
    Tree.MakeFile("Films/huge", 5000);
    Tree.MakeFile("Films/empty", 0);
    const VantorelTest::TRunResult result = RunVantorel({"--json", Films, "1000"});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Errors, "");
    const json document = json::parse(result.Output);  // throws unless the whole output is JSON
    EXPECT_EQ(document["program"], "vantorel");
    EXPECT_EQ(document["volume"]["bytes"], 1000);
    EXPECT_EQ(document["volume"]["medium"], nullptr);
    EXPECT_EQ(document["volume"]["medium_title"], nullptr);
    EXPECT_TRUE(document["complete"].get<bool>());
    EXPECT_TRUE(document["optimal"].get<bool>());
    ASSERT_EQ(document["media"].size(), 1u);
    const json& medium = document["media"][0];
    EXPECT_EQ(medium["bytes"], 1000);
    EXPECT_EQ(medium["unused"], 0);
    std::vector<std::string> paths;
    std::string exact;
    for (const json& item : medium["items"]) {
        paths.push_back(item["path"]);
        if (item.contains("path_bytes")) {
            exact = FromBase64(item["path_bytes"]);
        }
    }
    EXPECT_EQ(paths, (std::vector<std::string>{Films + "/f500", Films + "/f495",
                                               Films + "/caf\uFFFD", Films + "/empty"}));
    EXPECT_EQ(exact, Films + "/caf\xE9");
    ASSERT_EQ(document["left_out"].size(), 1u);
    EXPECT_EQ(document["left_out"][0]["path"], Films + "/huge");
    EXPECT_EQ(document["left_out"][0]["reason"], "larger than the volume");
}

TEST_F(Json, SeveralMediaAndTheirBound) {
    Tree.MakeFile("Films/Series/S1/e1", 600);
    Tree.MakeFile("Films/Series/S2/e1", 700);
    Tree.MakeFile("Films/single", 300);
    const VantorelTest::TRunResult result = RunVantorel({"--json", "-s", Films, "1000"});
    EXPECT_EQ(result.ExitCode, 0);
    const json document = json::parse(result.Output);
    EXPECT_EQ(document["media"].size(), 2u);
    EXPECT_EQ(document["lower_bound"], 2);
    EXPECT_TRUE(document["minimal"].get<bool>());
    ASSERT_EQ(document["divided"].size(), 1u);
    EXPECT_EQ(document["divided"][0]["name"], "Series");
    EXPECT_EQ(document["divided"][0]["pieces"], 2);
    std::size_t items = 0;
    for (const json& medium : document["media"]) {
        EXPECT_LE(medium["bytes"].get<long long>(), 1000);
        items += medium["items"].size();
    }
    EXPECT_EQ(items, 3u);
}

// A medium given by any of its names is named by its own name and its title, and mastered.
TEST_F(Json, AMediumByNameIsNamedAndCountedAsMastered) {
    Tree.MakeFile("Films/film", 100 * 1000 * 1000);
    const VantorelTest::TRunResult result = RunVantorel({"--json", Films, "CD"});
    EXPECT_EQ(result.ExitCode, 0);
    const json volume = json::parse(result.Output)["volume"];
    EXPECT_EQ(volume["medium"], "cd80");
    EXPECT_EQ(volume["medium_title"], "CD-R, 80 minutes");
    EXPECT_EQ(volume["bytes"], 360000LL * 2048);
    EXPECT_TRUE(volume["iso"].get<bool>());
    EXPECT_LT(volume["room"].get<long long>(), 360000LL * 2048);
}

TEST_F(Json, AnErrorIsADocumentAndARecordForPeople) {
    const VantorelTest::TRunResult result = RunVantorel({"--json", Films, "1.5Gb"});
    EXPECT_EQ(result.ExitCode, 1);
    const json document = json::parse(result.Output);
    EXPECT_EQ(document["error"]["message"],
              "Ошибка при определении единиц измерения параметра '1.5Gb'");
    EXPECT_EQ(document["error"]["source"], "main/app/VolumeParser.cpp");
    EXPECT_NE(result.Errors.find("Kvetra::TAplThrowException main/app/VolumeParser.cpp"),
              std::string::npos);
    // An option that is wrong is reported so too.
    const json option = json::parse(RunVantorel({"--json", "--bogus", Films, "1"}).Output);
    EXPECT_EQ(option["error"]["message"], "Неизвестный параметр '--bogus'. См. vantorel --help");
}

}  // namespace
