# Writes IN to each of OUTS with CR LF line ends (the help file's format).
file(READ ${IN} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
foreach(out ${OUTS})
  file(WRITE ${out} "${text}")
endforeach()
