# Fails when a Windows program or DLL imports the compiler's runtime DLLs
# (libstdc++, libgcc, winpthread): each must carry its runtime inside, so that
# a Windows machine needs nothing but the files we ship.
# -DOBJDUMP=<objdump> -DFILES=<file;file...>
foreach(file IN LISTS FILES)
  execute_process(COMMAND "${OBJDUMP}" -p "${file}" OUTPUT_VARIABLE dump RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} failed on ${file}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
  foreach(import IN LISTS imports)
    string(REPLACE "DLL Name: " "" dll "${import}")
    if(dll MATCHES "^lib(stdc\\+\\+|gcc|winpthread)")
      message(FATAL_ERROR "${file} imports the runtime DLL ${dll}")
    endif()
    list(APPEND listed "${dll}")
  endforeach()
  message(STATUS "${file}: ${listed}")
  unset(listed)
endforeach()
