# The entry-point lists of the two binary interfaces are X-macros in
# interface/ (one `X(name, ...)` a line); the build takes the names from
# there, so that no second list can drift from them.

# vantrel_entry_point_names(VAR HEADER): the listed names, in their order.
function(vantrel_entry_point_names var header)
    # Read whole: the list's lines end in backslashes, which a CMake list of
    # lines would take for escapes of its separators.
    file(READ ${header} text)
    string(REGEX MATCHALL "\n *X\\([A-Za-z_0-9]+," entries "${text}")
    set(names)
    foreach(entry ${entries})
        string(REGEX REPLACE "\n *X\\(([A-Za-z_0-9]+)," "\\1" name "${entry}")
        list(APPEND names ${name})
    endforeach()
    if(NOT names)
        message(FATAL_ERROR "${header} lists no entry points")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
    set(${var} ${names} PARENT_SCOPE)
endfunction()

# vantrel_module_definition(OUTPUT LIBRARY HEADER): a .def file that exports
# exactly the names HEADER lists, undecorated, from the module LIBRARY.
function(vantrel_module_definition output library header)
    vantrel_entry_point_names(names ${header})
    set(text "LIBRARY ${library}\nEXPORTS\n")
    foreach(name ${names})
        string(APPEND text "    ${name}\n")
    endforeach()
    file(CONFIGURE OUTPUT ${output} CONTENT "${text}")
endfunction()
