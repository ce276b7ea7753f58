// The option parser on any arguments: it returns or raises TAplThrowException, never anything
// else, and what it returns keeps its promises (an empty list name is refused, the operands are
// the arguments it did not take). Help and version stop the reading where they stand, so what
// came before them is not checked: the program shows the help and ignores the rest.
#include <cstdint>
#include <cstdlib>

#include "Errors/Exceptions.h"
#include "FuzzInput.h"
#include "app/Options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::wstring> arguments = VantorelFuzz::WideArguments(data, size);
    for (const bool permute : {true, false}) {
        try {
            const Vantorel::TOptions options = Vantorel::ParseOptions(arguments, permute);
            const bool checked = !options.Help && !options.Version;
            if ((checked && options.Output && options.Output->empty()) ||
                options.Arguments.size() > arguments.size()) {
                std::abort();
            }
        } catch (const Kvetra::TAplThrowException&) {
        }
        (void)Vantorel::LanguageOption(arguments);
        (void)Vantorel::JsonOption(arguments);
    }
    return 0;
}
