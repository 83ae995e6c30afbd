# The parts of docs/kxcpu.1 that are kxcpu's own: the version in its .TH
# line, and `kxcpu --help` and `kxcpu COMMAND --help` for each command it
# lists, between the lines `.\" help: begin` and `.\" help: end`, as roff
# (no-fill blocks). Checks the page against the program, or with UPDATE
# rewrites those parts.
# cmake -DKXCPU=<kxcpu> -DPAGE=<docs/kxcpu.1> [-DUPDATE=ON] -P KxManPage.cmake

function(kx_help out)
  execute_process(COMMAND "${KXCPU}" ${ARGN} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${KXCPU} ${ARGN} --help exited with ${status}")
  endif()
  set(${out} "${help}" PARENT_SCOPE)
endfunction()

# Text as roff shows it unchanged: \ and - escaped, a . or ' that starts a
# line made plain.
function(kx_roff out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(kx_help_section out title text)
  kx_roff(text "${text}")
  string(REGEX REPLACE "\n$" "" text "${text}")
  set(${out} ".SS ${title}\n.nf\n${text}\n.fi\n" PARENT_SCOPE)
endfunction()

kx_help(main)
execute_process(COMMAND "${KXCPU}" --version OUTPUT_VARIABLE version)
string(REGEX MATCH "^kxcpu [^\n]+" version "${version}")
string(REGEX REPLACE "^.*\nCommands:\n" "" commands "${main}")
string(REGEX REPLACE "\n\n.*$" "" commands "${commands}")
string(REGEX MATCHALL "(^|\n)  [a-z]+" commands "${commands}")

kx_help_section(generated "kxcpu \\-\\-help" "${main}")
foreach(command IN LISTS commands)
  string(STRIP "${command}" command)
  kx_help(help ${command})
  kx_help_section(section "kxcpu ${command} \\-\\-help" "${help}")
  string(APPEND generated "${section}")
endforeach()
set(generated ".\\\" help: begin\n${generated}.\\\" help: end")

file(READ "${PAGE}" original)
string(REGEX REPLACE "\n\\.TH [^\n]*" "\n.TH KXCPU 1 \"\" \"${version}\" \"User Commands\"" page "${original}")
string(FIND "${page}" ".\\\" help: begin" begin)
string(FIND "${page}" ".\\\" help: end" end)
if(begin EQUAL -1 OR end LESS begin)
  message(FATAL_ERROR "${PAGE} lacks the lines .\\\" help: begin and .\\\" help: end")
endif()
math(EXPR end "${end} + 13")
math(EXPR length "${end} - ${begin}")
string(SUBSTRING "${page}" ${begin} ${length} current)
if(current STREQUAL generated AND page STREQUAL original)
  return()
endif()
if(NOT UPDATE)
  message(FATAL_ERROR "${PAGE} does not hold kxcpu's version and --help texts as they are now. Rewrite them with: "
                      "cmake --build <build tree> --target kxcpu_man_page")
endif()
string(SUBSTRING "${page}" 0 ${begin} before)
string(SUBSTRING "${page}" ${end} -1 after)
file(WRITE "${PAGE}" "${before}${generated}${after}")
message(STATUS "Rewrote the help part of ${PAGE}")
