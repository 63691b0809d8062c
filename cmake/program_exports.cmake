# Writes OUTPUT, the DLL's module-definition file INPUT for the program PROGRAM: the same exports under its own name.
# A LIBRARY line would make the linker mark the program as a DLL.
cmake_minimum_required(VERSION 3.25)

file(READ ${INPUT} definitions)
string(REGEX REPLACE "^LIBRARY [^\n]*" "NAME ${PROGRAM}" definitions "${definitions}")
file(WRITE ${OUTPUT} "${definitions}")
