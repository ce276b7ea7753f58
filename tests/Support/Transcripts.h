// The program's whole output as the end-to-end tests expect it on POSIX systems, built from its
// parts: the banner, records, reading lines, reports, the closing line and the key prompt.
#pragma once

#include <string>
#include <vector>

namespace VantorelTest {

// The key prompt that ends a run, with the empty line before it.
extern const char* const kPrompt;

// An error record, its time of day masked as MaskTimes does.
std::string Record(const std::string& file, int line, const std::string& message);

// The records of the driver's and the volume parser's failures, with their raise sites looked up
// in the sources (raiser: a text on the line, or before it, of the raise site).
std::string ArgumentCountRecord();
std::string MissingDirectoryRecord(const std::string& shownAs);
std::string NotPositiveRecord();
std::string VolumeRecord(const char* raiser, const std::string& message);

// The lines that announce the reading of each directory, as typed, with their prefixes.
std::string Reading(const std::vector<std::string>& directories);

// The search's part of a run: its announcement, the reports given, and the closing line.
std::string Searched(const std::string& reports = "");

// One improving combination as the search shows it.
std::string Solution(const std::string& unused, const std::vector<std::string>& names,
                     const std::string& total);

// A whole run's output: the banner, an empty line, what follows it, and the key prompt.
std::string Transcript(const std::string& afterBanner);

}  // namespace VantorelTest
