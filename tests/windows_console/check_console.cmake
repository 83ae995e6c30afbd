# kxcpu.exe writing to a console in the OEM code page 437, where UTF-8 bytes
# would show as other letters (D├╝100 for Dü100): under Wine a console is a
# terminal, which script(1) gives it, and cmd.exe sets the code page first.
# -DSCRIPT=<script> -DWINE_RUN=<wine-run> -DKXCPU=<kxcpu.exe, a Windows path>
execute_process(COMMAND "${SCRIPT}" -qec "'${WINE_RUN}' cmd /c 'chcp 437 & ${KXCPU} check Dü100'" /dev/null
                INPUT_FILE /dev/null OUTPUT_VARIABLE shown ERROR_VARIABLE shown TIMEOUT 120)
string(FIND "${shown}" "Dü100" right)
string(FIND "${shown}" "D├╝100" bytes)
if(right EQUAL -1 OR NOT bytes EQUAL -1)
  message(FATAL_ERROR "the console does not show Dü100 as kxcpu.exe wrote it:\n${shown}")
endif()
message(STATUS "the console shows Dü100")
