#include "Messages.h"

#include <unordered_map>

namespace Vantorel {
namespace {

TLanguage g_Language = TLanguage::Russian;

const std::unordered_map<std::wstring_view, std::wstring_view>& English() {
    static const std::unordered_map<std::wstring_view, std::wstring_view> table = [] {
        std::unordered_map<std::wstring_view, std::wstring_view> made;
        made.reserve(g_EnglishMessageCount);
        for (std::size_t k = 0; k < g_EnglishMessageCount; ++k) {
            made.emplace(g_EnglishMessages[k].Russian, g_EnglishMessages[k].English);
        }
        return made;
    }();
    return table;
}

wchar_t Lower(wchar_t c) {
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

}  // namespace

void SetLanguage(TLanguage language) {
    g_Language = language;
}

TLanguage Language() {
    return g_Language;
}

bool LanguageOfName(std::wstring_view name, TLanguage& language) {
    std::wstring code;
    for (const wchar_t c : name.substr(0, name.find_first_of(L"_.@-"))) {
        code += Lower(c);
    }
    if (code == L"ru") {
        language = TLanguage::Russian;
        return true;
    }
    if (code == L"en") {
        language = TLanguage::English;
        return true;
    }
    return false;
}

std::wstring_view Tr(std::wstring_view russian) {
    if (g_Language == TLanguage::Russian) {
        return russian;
    }
    const auto& table = English();
    const auto found = table.find(russian);
    return found != table.end() && !found->second.empty() ? found->second : russian;
}

std::wstring Format(std::wstring_view pattern, std::initializer_list<std::wstring_view> arguments) {
    std::wstring text;
    text.reserve(pattern.size());
    auto next = arguments.begin();
    for (std::size_t k = 0; k < pattern.size(); ++k) {
        if (pattern[k] == L'%' && k + 1 < pattern.size()) {
            if (pattern[k + 1] == L'%') {
                text += L'%';
                ++k;
                continue;
            }
            if (pattern[k + 1] == L's' && next != arguments.end()) {
                text += *next++;
                ++k;
                continue;
            }
        }
        text += pattern[k];
    }
    return text;
}

}  // namespace Vantorel
