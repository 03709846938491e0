# Copies the icons that draw the screens' symbols from the installed Breeze theme (Debian package
# breeze-icon-theme, LGPL-3+) into a resource of `target`, named by symbol (":/designkit/symbols/
# chevron.right.svg"). `manifest` lists "symbol theme-path" lines; it goes into the resource too, so
# the registry and its test know every symbol. Nothing of the theme is kept in the repository. A path
# that starts with "symbols/" names a drawing of our own, beside the manifest, for a symbol the theme
# lacks.
function(quillmar_add_symbol_resource target manifest)
    set(theme_dir /usr/share/icons/breeze)
    if(NOT EXISTS ${theme_dir}/index.theme)
        message(FATAL_ERROR "The Breeze icon theme is not installed in ${theme_dir}: run scripts/install-deps")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${manifest})
    file(STRINGS ${manifest} lines REGEX "^[^#]")
    set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/designkit-symbols)
    set(qrc "<RCC>\n  <qresource prefix=\"/designkit/symbols\">\n")
    string(APPEND qrc "    <file alias=\"manifest.txt\">${manifest}</file>\n")
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "^([^ ]+) +([^ ]+)$")
            message(FATAL_ERROR "${manifest}: cannot read the line \"${line}\"")
        endif()
        set(name ${CMAKE_MATCH_1})
        set(path ${CMAKE_MATCH_2})
        set(source ${theme_dir}/${path})
        if(path MATCHES "^symbols/")
            get_filename_component(manifest_dir ${manifest} DIRECTORY)
            set(source ${manifest_dir}/${path})
        endif()
        if(NOT EXISTS ${source})
            message(FATAL_ERROR "${manifest}: ${path} (for ${name}) is not in ${theme_dir}")
        endif()
        # configure_file follows the theme's symbolic links and rewrites only what changed.
        configure_file(${source} ${out_dir}/${name}.svg COPYONLY)
        string(APPEND qrc "    <file alias=\"${name}.svg\">${out_dir}/${name}.svg</file>\n")
    endforeach()
    string(APPEND qrc "  </qresource>\n</RCC>\n")
    file(WRITE ${out_dir}/symbols.qrc.in "${qrc}")
    configure_file(${out_dir}/symbols.qrc.in ${out_dir}/symbols.qrc COPYONLY)
    target_sources(${target} PRIVATE ${out_dir}/symbols.qrc)
endfunction()
