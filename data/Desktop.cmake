# The desktop side of the application: its icon (drawn as SVG, rendered to the PNG sizes of
# the icon theme at build time), its .desktop entry, and the application folder that
# `cmake --install` makes: <prefix>/Brindleaf.app/{bin,lib,share}. Everything the program
# needs sits inside that one folder, so an update can replace it in place.

set(BRINDLEAF_ICON_SIZES 16 22 24 32 48 64 128 256)
set(BRINDLEAF_APP_FOLDER Brindleaf.app)

find_program(RSVG_CONVERT rsvg-convert)
set(icon_outputs)
if(RSVG_CONVERT)
    foreach(size ${BRINDLEAF_ICON_SIZES})
        set(out ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps/brindleaf.png)
        add_custom_command(OUTPUT ${out}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps
            COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} ${CMAKE_CURRENT_LIST_DIR}/brindleaf.svg -o ${out}
            DEPENDS ${CMAKE_CURRENT_LIST_DIR}/brindleaf.svg
            COMMENT "Rendering the application icon at ${size} px" VERBATIM)
        list(APPEND icon_outputs ${out})
    endforeach()
    add_custom_target(brindleaf_icons ALL DEPENDS ${icon_outputs})
    # The window icon is compiled in, so a copy started from the build folder shows it too.
    set(qrc ${CMAKE_BINARY_DIR}/icons/brindleaf_icons.qrc)
    set(qrc_body "<RCC><qresource prefix=\"/brindleaf\">\n")
    foreach(size ${BRINDLEAF_ICON_SIZES})
        string(APPEND qrc_body "<file alias=\"icon-${size}.png\">hicolor/${size}x${size}/apps/brindleaf.png</file>\n")
    endforeach()
    string(APPEND qrc_body "</qresource></RCC>\n")
    file(GENERATE OUTPUT ${qrc} CONTENT "${qrc_body}")
    set(rcc_cpp ${CMAKE_BINARY_DIR}/icons/qrc_brindleaf_icons.cpp)
    add_custom_command(OUTPUT ${rcc_cpp}
        COMMAND Qt6::rcc --name brindleaf_icons --output ${rcc_cpp} ${qrc}
        DEPENDS ${qrc} ${icon_outputs}
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/icons VERBATIM)
    target_sources(brindleaf_app PRIVATE ${rcc_cpp})
    target_compile_definitions(brindleaf_app PRIVATE BRINDLEAF_HAVE_ICON_RESOURCE=1)
else()
    message(WARNING "rsvg-convert not found (Debian package librsvg2-bin): the application icon is not rendered")
endif()

if(TARGET brindleaf)
    install(TARGETS brindleaf RUNTIME DESTINATION ${BRINDLEAF_APP_FOLDER}/bin)
endif()
if(TARGET brindleaf-diskutil)
    install(TARGETS brindleaf-diskutil RUNTIME DESTINATION ${BRINDLEAF_APP_FOLDER}/bin)
endif()
# lib/brindleaf holds the modules loaded on demand; the program links the rest of its own
# code statically and uses the system's Qt.
install(TARGETS brindleaf-http brindleaf-keychain brindleaf-signature LIBRARY DESTINATION ${BRINDLEAF_APP_FOLDER}/lib/brindleaf)
# The engine's resource folder, where the NTFS driver looks before the system folders.
install(DIRECTORY DESTINATION ${BRINDLEAF_APP_FOLDER}/share/brindleaf)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/brindleaf.svg DESTINATION ${BRINDLEAF_APP_FOLDER}/share/icons/hicolor/scalable/apps)
foreach(size ${BRINDLEAF_ICON_SIZES})
    if(RSVG_CONVERT)
        install(FILES ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps/brindleaf.png
                DESTINATION ${BRINDLEAF_APP_FOLDER}/share/icons/hicolor/${size}x${size}/apps)
    endif()
endforeach()
# The entry names the program by its full installed path (the prefix is only known for sure
# at install time), so it works once linked into ~/.local/share/applications.
install(CODE "
    set(app \"\${CMAKE_INSTALL_PREFIX}/${BRINDLEAF_APP_FOLDER}\")
    file(READ \"${CMAKE_CURRENT_LIST_DIR}/brindleaf.desktop\" entry)
    string(REPLACE \"Exec=brindleaf\" \"Exec=\${app}/bin/brindleaf\" entry \"\${entry}\")
    string(REPLACE \"TryExec=brindleaf\" \"TryExec=\${app}/bin/brindleaf\" entry \"\${entry}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${app}/share/applications\")
    file(WRITE \"\$ENV{DESTDIR}\${app}/share/applications/brindleaf.desktop\" \"\${entry}\")
    message(STATUS \"Installing: \$ENV{DESTDIR}\${app}/share/applications/brindleaf.desktop\")
")
