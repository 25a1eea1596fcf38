# The form fonts (see form_fonts.h): derived at build time from the system's Noto CJK faces
# by derive_form_font.py, built into kp_platform_report as resources, and their licence put
# beside the programs.

# Debian's python3, which python3-fonttools serves; a python3 earlier on PATH (a virtual
# environment) may lack fontTools.
find_program(KP_FONTTOOLS_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT KP_FONTTOOLS_PYTHON)
  find_program(KP_FONTTOOLS_PYTHON python3 REQUIRED)
endif()
execute_process(COMMAND ${KP_FONTTOOLS_PYTHON} -c "import fontTools"
                RESULT_VARIABLE no_fonttools OUTPUT_QUIET ERROR_QUIET)
if(no_fonttools)
  message(FATAL_ERROR "${KP_FONTTOOLS_PYTHON} cannot import fontTools (Debian: python3-fonttools)")
endif()
find_program(KP_FC_MATCH fc-match REQUIRED)

set(derive ${CMAKE_CURRENT_SOURCE_DIR}/fonts/derive_form_font.py)
set(form_fonts)
foreach(face IN ITEMS Serif:Regular Serif:Bold Sans:Regular Sans:Bold)
  string(REPLACE ":" ";" face ${face})
  list(GET face 0 design)
  list(GET face 1 style)
  set(source_family "Noto ${design} CJK TC")
  execute_process(
    COMMAND ${KP_FC_MATCH} "--format=%{family[0]}|%{style[0]}|%{file}|%{index}"
            "${source_family}:style=${style}"
    OUTPUT_VARIABLE match)
  string(REPLACE "|" ";" match "${match}")
  list(LENGTH match fields)
  if(fields EQUAL 4)
    list(GET match 0 found_family)
    list(GET match 1 found_style)
    list(GET match 2 file)
    list(GET match 3 index)
  endif()
  if(NOT fields EQUAL 4 OR NOT found_family STREQUAL source_family
     OR NOT found_style STREQUAL style)
    message(FATAL_ERROR "${source_family} ${style} is not installed (Debian: fonts-noto-cjk)")
  endif()
  set(font ${CMAKE_CURRENT_BINARY_DIR}/fonts/KPForm${design}TC-${style}.otf)
  add_custom_command(OUTPUT ${font}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/fonts
    COMMAND ${KP_FONTTOOLS_PYTHON} ${derive} ${file} ${index} ${source_family}
            "KP Form ${design} TC" ${font}
    DEPENDS ${derive} ${file}
    COMMENT "Deriving the form font KP Form ${design} TC ${style}"
    VERBATIM)
  list(APPEND form_fonts ${font})
endforeach()
qt_add_resources(kp_platform_report kp_form_fonts
  PREFIX /kp/report/fonts
  BASE ${CMAKE_CURRENT_BINARY_DIR}/fonts
  FILES ${form_fonts})

add_custom_command(OUTPUT ${KP_EXEFILE_DIR}/OFL.txt
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_CURRENT_SOURCE_DIR}/fonts/OFL.txt
          ${KP_EXEFILE_DIR}/OFL.txt
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fonts/OFL.txt)
add_custom_target(kp_form_fonts_licence ALL DEPENDS ${KP_EXEFILE_DIR}/OFL.txt)
