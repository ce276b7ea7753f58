#include "Support/Transcripts.h"

#include "Support/TestSupport.h"

namespace VantorelTest {

const char* const kPrompt = "\nPress any Key...\n";

std::string Record(const std::string& file, int line, const std::string& message) {
    return "HH:MM:SS Kvetra::TAplThrowException " + file + ", " + std::to_string(line) + ":\n\t" +
           message + "\n\n";
}

std::string ArgumentCountRecord() {
    return Record("main/app/Arguments.cpp",
                  SourceLineOf("main/app/Arguments.cpp", {"operands.size() < 2", "RaiseAplError"}),
                  "Недопустимое количество аргументов. См. Использовние");
}

std::string MissingDirectoryRecord(const std::string& shownAs) {
    return Record("main/app/Arguments.cpp",
                  SourceLineOf("main/app/Arguments.cpp",
                               {"PathIsDirectoryW(directories.back())", "RaiseAplError"}),
                  "Каталог '" + shownAs + "' не найден");
}

std::string NotPositiveRecord() {
    return Record("main/app/Arguments.cpp",
                  SourceLineOf("main/app/Arguments.cpp", {"volume.Bytes <= 0", "RaiseAplError"}),
                  "Желаемый размер должен быть больше нуля");
}

std::string VolumeRecord(const char* raiser, const std::string& message) {
    return Record("main/app/VolumeParser.cpp",
                  SourceLineOf("main/app/VolumeParser.cpp", {raiser, "RaiseAplError"}), message);
}

std::string Reading(const std::vector<std::string>& directories) {
    std::string lines;
    for (std::size_t k = 0; k < directories.size(); ++k) {
        const std::string prefix = directories.size() > 1 ? std::to_string(k + 1) + "\\" : "";
        lines += "Чтение каталога " + prefix + ": " + directories[k] + " ...\n";
    }
    return lines;
}

std::string Searched(const std::string& reports) {
    return "\nНачинаем поиск решений...\n" + reports +
           "\nПоиск закончен. Последнее решение оптимальное.\n";
}

std::string Solution(const std::string& unused, const std::vector<std::string>& names,
                     const std::string& total) {
    std::string lines =
        "\n----- Найдено частное решение -----\nОсталось не использованно: " + unused + "\n";
    for (const std::string& name : names) {
        lines += name + "\n";
    }
    return lines + "Всего: " + total + "\n";
}

std::string Transcript(const std::string& afterBanner) {
    return std::string(kBannerUtf8) + "\n" + afterBanner + kPrompt;
}

}  // namespace VantorelTest
