# Turns a GNU gettext message catalog (a .po file) into a C++ source file with the table of its
# translations, for main/language/Messages.h: one pair of wide literals, the message and its translation,
# for every message that has one. The sources and the catalog are UTF-8, and so are the literals.
#   cmake -DPO=po/en.po -DOUTPUT=EnglishMessages.cpp -DTABLE=g_EnglishMessages -P MessageCatalog.cmake
cmake_minimum_required(VERSION 3.25)

# The catalog's lines as a list. What CMake would take for list syntax (";", and brackets, which
# keep a ";" from separating) stands in for itself as a placeholder until the source is written.
file(READ "${PO}" content)
string(REPLACE ";" "@SEMICOLON@" content "${content}")
string(REPLACE "[" "@OPEN@" content "${content}")
string(REPLACE "]" "@CLOSE@" content "${content}")
string(REPLACE "\r" "" content "${content}")
string(REPLACE "\n" ";" lines "${content}")

# The text of a quoted .po string ("..."), its escapes kept as C++ takes them.
function(po_string line out)
    string(REGEX REPLACE "^[^\"]*\"(.*)\"[ \t]*$" "\\1" text "${line}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(entries "")
set(count 0)
set(state "")
set(msgid "")
set(msgstr "")
set(fuzzy FALSE)
macro(finish_entry)
    if(NOT msgid STREQUAL "" AND NOT msgstr STREQUAL "" AND NOT fuzzy)
        string(APPEND entries "    {L\"${msgid}\", L\"${msgstr}\"},\n")
        math(EXPR count "${count} + 1")
    endif()
    set(msgid "")
    set(msgstr "")
    set(state "")
    set(fuzzy FALSE)
endmacro()

foreach(line IN LISTS lines)
    if(line MATCHES "^#,.*fuzzy")
        set(fuzzy TRUE)
    elseif(line MATCHES "^#" OR line MATCHES "^[ \t]*$")
        if(state STREQUAL "msgstr")
            finish_entry()
        endif()
    elseif(line MATCHES "^msgid ")
        if(state STREQUAL "msgstr")
            finish_entry()
        endif()
        po_string("${line}" text)
        set(msgid "${text}")
        set(state "msgid")
    elseif(line MATCHES "^msgstr ")
        po_string("${line}" text)
        set(msgstr "${text}")
        set(state "msgstr")
    elseif(line MATCHES "^\"")
        po_string("${line}" text)
        if(state STREQUAL "msgid")
            string(APPEND msgid "${text}")
        elseif(state STREQUAL "msgstr")
            string(APPEND msgstr "${text}")
        endif()
    else()
        message(FATAL_ERROR "${PO}: a line that is no part of a message: ${line}")
    endif()
endforeach()
if(state STREQUAL "msgstr")
    finish_entry()
endif()

get_filename_component(catalog "${PO}" NAME)
set(source "// Made by cmake/MessageCatalog.cmake from po/${catalog}; edit that file, not this one.
#include \"language/Messages.h\"

namespace Vantorel {

const TTranslation ${TABLE}[] = {
${entries}    {L\"\", L\"\"},
};
const std::size_t ${TABLE_COUNT} = ${count};

}  // namespace Vantorel
")
string(REPLACE "@SEMICOLON@" ";" source "${source}")
string(REPLACE "@OPEN@" "[" source "${source}")
string(REPLACE "@CLOSE@" "]" source "${source}")
# Written only when it changes, so that a build after an unchanged catalog compiles nothing again.
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" old)
else()
    set(old "")
endif()
if(NOT old STREQUAL source)
    file(WRITE "${OUTPUT}" "${source}")
endif()
