#include "JsonReport.h"

#include <nlohmann/json.hpp>

#include "ListLines.h"
#include "Platform/Paths.h"

namespace Vantorel {
namespace {

using TJson = nlohmann::ordered_json;

constexpr int kFormat = 1;  // raised when a field changes its meaning

// The length of the valid UTF-8 sequence at text[at], or 0 when there is none.
std::size_t Utf8Sequence(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned least = 0;
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        least = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size()) {
        return 0;
    }
    unsigned value = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(at + k) & 0xC0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (byte(at + k) & 0x3F);
    }
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    return value >= least && value <= 0x10FFFF && !surrogate ? length : 0;
}

// The bytes as text: every byte that begins no valid UTF-8 sequence becomes U+FFFD. Sets exact
// when nothing had to be replaced.
std::string AsText(std::string_view bytes, bool& exact) {
    std::string text;
    exact = true;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = Utf8Sequence(bytes, at);
        if (length == 0) {
            text += "\xEF\xBF\xBD";
            exact = false;
            ++at;
        } else {
            text.append(bytes.substr(at, length));
            at += length;
        }
    }
    return text;
}

std::string Base64(std::string_view bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        std::uint32_t group = static_cast<unsigned char>(bytes[at]) << 16;
        const std::size_t left = bytes.size() - at;
        if (left > 1) {
            group |= static_cast<unsigned char>(bytes[at + 1]) << 8;
        }
        if (left > 2) {
            group |= static_cast<unsigned char>(bytes[at + 2]);
        }
        out += kDigits[(group >> 18) & 63];
        out += kDigits[(group >> 12) & 63];
        out += left > 1 ? kDigits[(group >> 6) & 63] : '=';
        out += left > 2 ? kDigits[group & 63] : '=';
    }
    return out;
}

// "path", and "path_bytes" when the path is not valid text.
void PutPath(TJson& object, const std::wstring& path) {
    const std::string bytes = Kvetra::Platform::PathToListBytes(path);
    bool exact = true;
    object["path"] = AsText(bytes, exact);
    if (!exact) {
        object["path_bytes"] = Base64(bytes);
    }
}

std::string Text(std::wstring_view wide) {
    bool exact = true;
    return AsText(Kvetra::Platform::PathToListBytes(wide), exact);
}

}  // namespace

std::string JsonDocument(const TJsonRun& run, const std::vector<TItem>& items,
                         const std::vector<std::wstring>& directories) {
    const TListLines lines(TListForm::Lines, directories, items);
    TJson document;
    document["program"] = "vantorel";
    document["version"] = VANTOREL_VERSION;
    document["format"] = kFormat;
    TJson volume;
    volume["bytes"] = run.Volume;
    volume["medium"] = run.Medium != nullptr ? TJson(Text(run.Medium->Name)) : TJson(nullptr);
    // As people write it ("DVD+R"), for a front end to show.
    volume["medium_title"] =
        run.Medium != nullptr ? TJson(std::string(run.Medium->Title)) : TJson(nullptr);
    volume["iso"] = run.Iso;
    volume["room"] = run.Room;
    document["volume"] = volume;
    TJson named = TJson::array();
    for (const std::wstring& directory : directories) {
        TJson entry;
        PutPath(entry, directory);
        named.push_back(entry);
    }
    document["directories"] = named;
    document["complete"] = run.Complete;
    TJson media = TJson::array();
    for (std::size_t k = 0; k < run.Media.size(); ++k) {
        TJson medium;
        std::int64_t total = 0;
        TJson held = TJson::array();
        for (const std::size_t position : run.Media[k]) {
            const TItem& item = items[position];
            TJson entry;
            PutPath(entry, lines.PathOf(item));
            entry["size"] = item.Size;
            entry["directory"] = item.Directory + 1;
            held.push_back(entry);
            total += item.Size;  // a medium's items fit its room, so their total does too
        }
        medium["number"] = k + 1;
        medium["bytes"] = total;
        medium["unused"] = run.Room - total;
        medium["items"] = held;
        media.push_back(medium);
    }
    document["media"] = media;
    if (run.Span) {
        document["lower_bound"] = run.LowerBound;
        document["minimal"] = run.Media.size() <= run.LowerBound;
    } else {
        document["optimal"] = run.Complete;
    }
    TJson leftOut = TJson::array();
    for (const TItem& item : items) {
        if (item.Size > run.Room) {
            TJson entry;
            PutPath(entry, lines.PathOf(item));
            entry["size"] = item.Size;
            entry["reason"] = run.Span ? "larger than a medium" : "larger than the volume";
            leftOut.push_back(entry);
        }
    }
    document["left_out"] = leftOut;
    if (run.Excluded) {
        document["excluded"] = {{"items", run.Excluded->Items}, {"bytes", run.Excluded->Bytes}};
    }
    TJson divided = TJson::array();
    for (const TDividedFolder& folder : run.Divided) {
        divided.push_back({{"name", Text(folder.Name)}, {"pieces", folder.Pieces}});
    }
    document["divided"] = divided;
    document["unreadable"] = run.Unreadable;
    return document.dump(2) + "\n";
}

std::string JsonError(std::wstring_view message, std::string_view sourceFile, int sourceLine) {
    TJson error;
    error["message"] = Text(message);
    if (!sourceFile.empty()) {
        error["source"] = std::string(sourceFile);
        error["line"] = sourceLine;
    }
    TJson document;
    document["program"] = "vantorel";
    document["version"] = VANTOREL_VERSION;
    document["format"] = kFormat;
    document["error"] = error;
    return document.dump(2) + "\n";
}

}  // namespace Vantorel
