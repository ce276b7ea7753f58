// The order of a run, from the banner to the key prompt, and the one place where failures are
// caught.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "FileSystem/ReadListener.h"
#include "collection/SizeModel.h"
#include "search/Item.h"

namespace Vantorel {

// Runs the program on wide arguments (argv[0] is the program, then the options, the directories
// and the volume). Every run but --help and --version ends with the key prompt, whether it
// succeeded or failed. Returns 0 after a normal end, 1 after a failure, and 2 after a normal end
// in which something could not be read, so that scripts can tell them apart.
int WideMain(int argc, const wchar_t* const argv[]);

// Runs body and hands whatever it raises to the error log: a TSilentException writes nothing, a
// TAplThrowException its three-line record, any other std::exception the one-line record with its
// what() text, anything else the unknown-exception record. With json, the record goes to standard
// error and standard output gets a JSON document of the error. Returns 0 when body returned
// normally and 1 when it raised. An exception raised while a record is written passes through.
int RunReportingFailures(const std::function<void()>& body, bool json = false);

// Reads the directories in order into items, announcing each on the console before it is read.
// With more than one directory, item names start with the directory's position from 1 and a
// backslash ("2\Film.avi").
// Sizes are counted by model; what cannot be read, and how far reading has got, is told to listener
// (when given).
void ReadDirectories(const std::vector<std::wstring>& directories, std::vector<TItem>& items,
                     const TSizeModel& model = ApparentSizes(),
                     Kvetra::TReadListener* listener = nullptr);

}  // namespace Vantorel
