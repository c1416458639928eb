# Writes the README's minimal host (its first ```c block) to OUT, as it
# stands, so that the build compiles the text a reader copies.
# Inputs: README, OUT.
file(READ ${README} text)
string(FIND "${text}" "```c\n" start)
if(start EQUAL -1)
    message(FATAL_ERROR "${README} has no ```c block")
endif()
math(EXPR start "${start} + 5")
string(SUBSTRING "${text}" ${start} -1 rest)
string(FIND "${rest}" "```" end)
if(end EQUAL -1)
    message(FATAL_ERROR "the ```c block of ${README} does not end")
endif()
string(SUBSTRING "${rest}" 0 ${end} code)
file(WRITE ${OUT} "${code}")
