// The program's texts in English: every text that passes Tr has a translation in po/en.po, with the
// same parts put in; the catalog holds nothing the program no longer says; patterns and language
// names are read as documented.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "Support/TestSupportPosix.h"
#include "app/Options.h"
#include "app/Usage.h"
#include "language/Messages.h"

namespace {

using Vantorel::TLanguage;

// The keys of every Tr(L"...") in the program's sources, adjacent literals joined, in the escaped
// form the sources hold them.
std::set<std::string> KeysInSources() {
    std::set<std::string> keys;
    const std::regex call(R"re(\bTr\(\s*((?:L"(?:[^"\\]|\\.)*"\s*)+)\))re");
    const std::regex literal(R"re(L"((?:[^"\\]|\\.)*)")re");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(
             std::string(VANTOREL_SOURCE_DIR) + "/main")) {
        if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") {
            continue;
        }
        const std::string text = VantorelTest::ReadWholeFile(entry.path().string());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), call);
             it != std::sregex_iterator(); ++it) {
            const std::string literals = (*it)[1];
            std::string key;
            for (auto part = std::sregex_iterator(literals.begin(), literals.end(), literal);
                 part != std::sregex_iterator(); ++part) {
                key += (*part)[1];
            }
            keys.insert(key);
        }
    }
    return keys;
}

// The text as a C++ literal writes it: the escapes the catalog and the sources use.
std::string Escaped(std::wstring_view text) {
    std::string escaped;
    for (const char c : VantorelTest::Utf8(std::wstring(text))) {
        escaped += c == '\n'  ? std::string("\\n")
                   : c == '"' ? std::string("\\\"")
                              : std::string(1, c);
    }
    return escaped;
}

std::size_t CountOf(std::wstring_view text, std::wstring_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::wstring_view::npos;
         at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

TEST(Messages, EveryTextHasItsTranslationAndNoOtherIsKept) {
    const std::set<std::string> used = KeysInSources();
    ASSERT_GT(used.size(), 40u) << "the sources' texts were not found";
    std::set<std::string> translated;
    for (std::size_t k = 0; k < Vantorel::g_EnglishMessageCount; ++k) {
        const Vantorel::TTranslation& entry = Vantorel::g_EnglishMessages[k];
        const std::string key = Escaped(entry.Russian);
        translated.insert(key);
        EXPECT_FALSE(entry.English.empty()) << key;
        // The same parts are put in, in both.
        EXPECT_EQ(CountOf(entry.Russian, L"%s"), CountOf(entry.English, L"%s")) << key;
        EXPECT_EQ(CountOf(entry.Russian, L"%%"), CountOf(entry.English, L"%%")) << key;
    }
    for (const std::string& key : used) {
        EXPECT_EQ(translated.count(key), 1u) << "no translation for: " << key;
    }
    // What the catalog holds beyond the Tr calls: the options of --help and the banner.
    std::set<std::string> kept = used;
    kept.insert(Escaped(Vantorel::g_OptionsHelp));
    const std::wstring banner = Vantorel::g_UsageBanner;
    kept.insert(Escaped(std::wstring_view(banner).substr(banner.find(L'\n') + 1)));
    for (const std::string& key : translated) {
        EXPECT_EQ(kept.count(key), 1u) << "translated but never said: " << key;
    }
}

TEST(Messages, FormatPutsThePartsInOrder) {
    const struct {
        std::wstring Pattern;
        std::initializer_list<std::wstring_view> Parts;
        std::wstring Text;
    } cases[] = {
        {L"Каталог '%s' не найден", {L"/x"}, L"Каталог '/x' не найден"},
        {L"%s and %s", {L"a", L"b"}, L"a and b"},
        {L"100%% of %s", {L"it"}, L"100% of it"},
        {L"%s", {L"%s stays"}, L"%s stays"},  // parts are not read again
        {L"%s and %s", {L"a"}, L"a and %s"},
        {L"%d", {L"a"}, L"%d"},
        {L"ends in %", {}, L"ends in %"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Vantorel::Format(c.Pattern, c.Parts), c.Text);
    }
}

TEST(Messages, LanguagesAreNamedAsLocalesNameThem) {
    const struct {
        std::wstring Name;
        bool Known;
        TLanguage Language;
    } cases[] = {
        {L"en", true, TLanguage::English},          {L"EN", true, TLanguage::English},
        {L"en_GB.UTF-8", true, TLanguage::English}, {L"ru_RU", true, TLanguage::Russian},
        {L"ru", true, TLanguage::Russian},          {L"de", false, TLanguage::Russian},
        {L"", false, TLanguage::Russian},           {L"english", false, TLanguage::Russian},
    };
    for (const auto& c : cases) {
        TLanguage language = TLanguage::Russian;
        EXPECT_EQ(Vantorel::LanguageOfName(c.Name, language), c.Known);
        EXPECT_EQ(language, c.Language);
    }
    EXPECT_EQ(Vantorel::LanguageOption({L"-q", L"--lang=en", L"d", L"1"}), L"en");
    EXPECT_EQ(Vantorel::LanguageOption({L"--la", L"ru", L"--lang", L"en"}), L"en");
    EXPECT_EQ(Vantorel::LanguageOption({L"--", L"--lang=en"}), std::nullopt);
    EXPECT_EQ(Vantorel::LanguageOption({L"--list=en"}), std::nullopt);
}

}  // namespace
