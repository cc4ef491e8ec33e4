# Installing on Linux, and the Windows medium.
#
# Linux: `cmake --install` puts inimenu, inimenu-check and inimenu-preview into bin (the install
# rules of their own folders), their manual pages into share/man/man1 (made from the Markdown pages
# in docs/ by inimenu-md2man) and the documentation with the example menus into share/doc/inimenu.
#
# Windows (the mingw32 preset): the target windows-medium, part of every build, fills the folder
# medium/ in the build directory with what goes on the root of a disc or stick (inimenu.exe,
# autorun.inf and the demo menu with the real hello.exe) and packs the same files into
# inimenu-VERSION-windows-medium.zip beside it.
include(GNUInstallDirs)

if(NOT WIN32)
  add_executable(inimenu-md2man ${CMAKE_CURRENT_LIST_DIR}/md2man.cpp)
  set(INIMENU_MANUALS "")
  foreach(page inimenu inimenu-check inimenu-preview)
    set(manual ${PROJECT_BINARY_DIR}/man/${page}.1)
    add_custom_command(OUTPUT ${manual}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
      COMMAND inimenu-md2man ${PROJECT_VERSION} ${PROJECT_SOURCE_DIR}/docs/${page}.md ${manual}
      DEPENDS inimenu-md2man ${PROJECT_SOURCE_DIR}/docs/${page}.md
      COMMENT "Making the manual page ${page}.1"
      VERBATIM)
    list(APPEND INIMENU_MANUALS ${manual})
  endforeach()
  add_custom_target(manuals ALL DEPENDS ${INIMENU_MANUALS})
  install(FILES ${INIMENU_MANUALS} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
          FILES_MATCHING PATTERN "*.md" PATTERN "*.png")
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/demo ${PROJECT_SOURCE_DIR}/examples/minimal
          DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples USE_SOURCE_PERMISSIONS)
  return()
endif()

# The Windows medium, made as make medium makes the medium for both systems (scripts/medium.py):
# the demo with the real hello.exe in place of the Linux script, inimenu.exe and autorun.inf.
set(medium ${PROJECT_BINARY_DIR}/medium)
set(mediumZip ${PROJECT_BINARY_DIR}/inimenu-${PROJECT_VERSION}-windows-medium.zip)
set(demo ${PROJECT_SOURCE_DIR}/examples/demo)
set(mediumScript ${PROJECT_SOURCE_DIR}/scripts/medium.py)
find_program(INIMENU_MEDIUM_PYTHON NAMES python3 python REQUIRED)
file(GLOB_RECURSE demoFiles CONFIGURE_DEPENDS ${demo}/*)
add_custom_command(OUTPUT ${mediumZip}
  COMMAND ${INIMENU_MEDIUM_PYTHON} ${mediumScript} --windows $<TARGET_FILE:inimenu>
          --windows-file tools/hello.exe $<TARGET_FILE:hello> ${demo} ${medium}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${mediumZip}
  COMMAND ${CMAKE_COMMAND} -E chdir ${medium}
          ${CMAKE_COMMAND} -E tar cf ${mediumZip} --format=zip --
          autorun.inf inimenu.exe inst.ini enu.ini deu.ini docs images tools
  DEPENDS inimenu hello ${demoFiles} ${mediumScript}
  COMMENT "Making the Windows medium: ${medium} and ${mediumZip}"
  VERBATIM)
add_custom_target(windows-medium ALL DEPENDS ${mediumZip})
