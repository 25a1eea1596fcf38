# kp_add_help_document(TARGET SOURCE FILE_NAME): a target, built with ALL, that writes the help
# document FILE_NAME into the installed tree's 說明 folder (KP_HELP_DIR) from the plain-text
# SOURCE, through make_help_doc. The document's path is the target's property HELP_DOCUMENT.
function(kp_add_help_document target source file_name)
  cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  set(document ${KP_HELP_DIR}/${file_name})
  add_custom_command(
    OUTPUT ${document}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KP_HELP_DIR}
    COMMAND make_help_doc ${source} ${document}
    DEPENDS make_help_doc ${source}
    COMMENT "Writing the help document ${file_name}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${document})
  set_target_properties(${target} PROPERTIES HELP_DOCUMENT ${document})
endfunction()
