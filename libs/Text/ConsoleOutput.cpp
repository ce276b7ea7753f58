#include "Text/ConsoleOutput.h"

#include <iostream>

#include "Platform/CodePage.h"
#include "Platform/StandardStreams.h"

namespace Kvetra {
namespace {

using Platform::TStandardStream;

int g_Failure = 0;
bool g_Installed = false;
TConsoleTarget g_Target = TConsoleTarget::Output;
TScreenLine* g_ScreenLine = nullptr;

void ClearScreenLine() {
    if (g_ScreenLine != nullptr) {
        g_ScreenLine->Clear();
    }
}

}  // namespace

// Gathers everything written until the stream is flushed, then hands it to standard output in one
// write. After a failure it takes nothing more: the run is about to end.
class TConsoleOutput::TBuffer final : public std::streambuf {
  protected:
    int_type overflow(int_type c) override {
        if (g_Failure != 0) {
            return traits_type::eof();
        }
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            Pending.push_back(traits_type::to_char_type(c));
        }
        return traits_type::not_eof(c);
    }

    std::streamsize xsputn(const char* text, std::streamsize count) override {
        if (g_Failure != 0) {
            return 0;
        }
        Pending.append(text, static_cast<std::size_t>(count));
        return count;
    }

    int sync() override {
        if (g_Failure == 0 && !Pending.empty() && g_Target != TConsoleTarget::Nowhere) {
            ClearScreenLine();
            const int failure =
                Platform::WriteStandard(g_Target == TConsoleTarget::Output ? TStandardStream::Output
                                                                           : TStandardStream::Error,
                                        Pending);
            if (g_Target == TConsoleTarget::Output) {
                g_Failure = failure;  // standard error's failures have nowhere to be said
            }
        }
        Pending.clear();
        return g_Failure == 0 ? 0 : -1;
    }

  private:
    std::string Pending;
};

TConsoleOutput::TConsoleOutput()
    : Buffer(std::make_unique<TBuffer>()), Previous(std::cout.rdbuf(Buffer.get())) {
    g_Failure = 0;
    g_Installed = true;
    g_Target = TConsoleTarget::Output;
}

TConsoleOutput::~TConsoleOutput() {
    std::cout.flush();
    std::cout.rdbuf(Previous);
    g_Installed = false;
    g_Target = TConsoleTarget::Output;
}

int TConsoleOutput::Failure() const {
    return g_Failure;
}

void FlushConsole() {
    std::cout.flush();
    if (g_Installed && g_Failure != 0) {
        throw TOutputError(g_Failure);
    }
}

void EndConsoleLine() {
    std::cout.put('\n');
    FlushConsole();
}

void WriteErrorLine(const std::wstring& text) {
    ClearScreenLine();
    std::string line = "vantorel: ";
    line += Platform::WideToConsole(text);
    line += '\n';
    Platform::WriteStandard(TStandardStream::Error, line);
}

void SetConsoleTarget(TConsoleTarget target) {
    std::cout.flush();
    g_Target = target;
}

void SetScreenLine(TScreenLine* line) {
    g_ScreenLine = line;
}

}  // namespace Kvetra
