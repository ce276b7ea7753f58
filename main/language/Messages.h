// The program's texts in the user's language: Russian, in which the program was written, or
// English on request (--lang=en, or VANTOREL_LANG=en in the environment).
//
// It works as GNU gettext does: every text a person reads passes Tr with its Russian form as the
// key, and the English forms live in po/en.po, the message catalog a translator edits with the
// usual tools, which the build turns into a table inside the program. A text that is put together
// from parts is one pattern with %s for each part (Format), so that a translation can place them
// as its language needs. Without a language asked for, every text is the Russian one, byte for
// byte, whatever the system's locale.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace Vantorel {

enum class TLanguage { Russian, English };

// The language of every text from now on. Set once, before anything is shown.
void SetLanguage(TLanguage language);
TLanguage Language();

// The language a name stands for ("ru", "en", "en_GB.UTF-8": what comes before '_' or '.'), in
// any letter case; nothing for a language the program does not speak.
bool LanguageOfName(std::wstring_view name, TLanguage& language);

// The text in the current language: russian itself, or its translation from the catalog.
std::wstring_view Tr(std::wstring_view russian);

// pattern with each "%s" replaced by the next of arguments, in order, and "%%" by "%". Arguments
// left over are dropped; a "%s" without one is left as it is.
std::wstring Format(std::wstring_view pattern, std::initializer_list<std::wstring_view> arguments);

// The translations the build took from po/en.po: pairs of the Russian text and the English one.
struct TTranslation {
    std::wstring_view Russian;
    std::wstring_view English;
};
extern const TTranslation g_EnglishMessages[];
extern const std::size_t g_EnglishMessageCount;

}  // namespace Vantorel
