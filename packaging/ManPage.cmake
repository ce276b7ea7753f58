# Makes the man page of its source at configure time: the @VARIABLES@ of the project filled in, and
# every Cyrillic letter written as a groff escape (\[u0416] for Ж), so that the page is plain ASCII
# and groff reads it right without being told its encoding. Groff's terminal device in a UTF-8
# locale shows the letters themselves; for the devices whose fonts lack them (PostScript, an ASCII
# terminal), the page defines a transliteration of each letter it uses as a fallback, in place of
# the line @VANTOREL_MAN_FALLBACKS@. Any other character outside ASCII stops the configuration.
function(vantorel_configure_man_page source output)
    file(READ "${source}" page)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")

    # The Russian alphabet in code point order, U+0410 to U+042F (each letter two bytes of UTF-8),
    # with the Latin letters that stand for each; the small letters follow at U+0430.
    set(capitals "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ")
    set(smalls "абвгдежзийклмнопрстуфхцчшщъыьэюя")
    set(latin A B V G D E Zh Z I J K L M N O P R S T U F Kh Ts Ch Sh Shch "\\(dq" Y "\\(aq" E Yu Ya)
    set(letters "")
    set(codes "")
    set(transliterations "")
    foreach(index RANGE 31)
        math(EXPR offset "${index} * 2")
        list(GET latin ${index} capitalLatin)
        string(TOLOWER "${capitalLatin}" smallLatin)
        string(SUBSTRING "${capitals}" ${offset} 2 capital)
        string(SUBSTRING "${smalls}" ${offset} 2 small)
        math(EXPR capitalCode "0x410 + ${index}" OUTPUT_FORMAT HEXADECIMAL)
        math(EXPR smallCode "0x430 + ${index}" OUTPUT_FORMAT HEXADECIMAL)
        list(APPEND letters "${capital}" "${small}")
        list(APPEND codes ${capitalCode} ${smallCode})
        list(APPEND transliterations "${capitalLatin}" "${smallLatin}")
    endforeach()
    list(APPEND letters "Ё" "ё")
    list(APPEND codes 0x401 0x451)
    list(APPEND transliterations Yo yo)

    set(fallbacks "")
    foreach(letter code transliteration IN ZIP_LISTS letters codes transliterations)
        string(FIND "${page}" "${letter}" at)
        if(at EQUAL -1)
            continue()
        endif()
        # groff names a character by four upper-case hexadecimal digits: u0416.
        string(SUBSTRING "${code}" 2 -1 digits)
        string(TOUPPER "000${digits}" digits)
        string(LENGTH "${digits}" length)
        math(EXPR first "${length} - 4")
        string(SUBSTRING "${digits}" ${first} 4 digits)
        string(REPLACE "${letter}" "\\[u${digits}]" page "${page}")
        string(APPEND fallbacks ".fchar \\[u${digits}] ${transliteration}\n")
    endforeach()
    if(fallbacks STREQUAL "")
        set(VANTOREL_MAN_FALLBACKS ".\\\" The page holds no Cyrillic letters.")
    else()
        string(STRIP "${fallbacks}" fallbacks)
        set(VANTOREL_MAN_FALLBACKS
            ".\\\" Devices without Cyrillic fonts show the Russian texts transliterated.")
        string(APPEND VANTOREL_MAN_FALLBACKS "\n${fallbacks}")
    endif()
    string(CONFIGURE "${page}" page @ONLY)

    string(REGEX MATCH "[^\t\n -~]" stray "${page}")
    if(NOT stray STREQUAL "")
        message(FATAL_ERROR "${source} holds a character other than ASCII or a Cyrillic letter "
                            "('${stray}'): write it as a groff escape such as \\(em.")
    endif()
    # Written through configure_file so that the page is touched only when it changes.
    file(WRITE "${output}.new" "${page}")
    configure_file("${output}.new" "${output}" COPYONLY)
    file(REMOVE "${output}.new")
endfunction()
