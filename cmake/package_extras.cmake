# Run by CPack between staging the installed files and packing them: adds
# the manual pages, the bash completion and the docs to the staged tree
# (cmake/package_pages.sh writes the first two from the staged programs).
file(GLOB_RECURSE staged_programs LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*/bin/nodetools")
list(GET staged_programs 0 nodetools)
get_filename_component(bin ${nodetools} DIRECTORY)
get_filename_component(prefix ${bin} DIRECTORY)
execute_process(COMMAND bash ${CPACK_NODETOOLS_SOURCE_DIR}/cmake/package_pages.sh ${prefix} ${CPACK_NODETOOLS_RELEASE}
                ${CPACK_NODETOOLS_SOURCE_DIR} COMMAND_ERROR_IS_FATAL ANY)
