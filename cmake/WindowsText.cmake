# cmake -DIN=<file> -DOUT=<file> [-DBOM=ON] -P WindowsText.cmake
# Writes the text of IN with Windows line ends (CR LF) to OUT, behind a UTF-8 byte order
# mark when BOM is on, so that Notepad takes the file for UTF-8.
file(READ "${IN}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
if(BOM)
  string(ASCII 239 187 191 mark)
  set(text "${mark}${text}")
endif()
file(WRITE "${OUT}" "${text}")
