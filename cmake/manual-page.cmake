# Writes the manual page of arkistomo-cli from the program's own --help, so
# that the page and the program never disagree. Run with cmake -P:
#   -DPROGRAM=path/to/arkistomo-cli -DVERSION=x.y.z -DOUTPUT=arkistomo-cli.1
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND "${PROGRAM}" --help OUTPUT_VARIABLE help RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR help STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} --help failed: ${result}")
endif()

# roff reads a backslash as an escape and a line starting with a dot or an
# apostrophe as a request; both are made literal.
string(REPLACE "\\" "\\e" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
string(STRIP "${help}" help)

file(WRITE "${OUTPUT}" ".TH ARKISTOMO-CLI 1 \"\" \"arkistomo-cli ${VERSION}\" \"Arkistomo\"
.SH NAME
arkistomo-cli \\- sort photos and videos into dated folders from the command line
.SH SYNOPSIS
.B arkistomo-cli
.I COMMAND
.RI [ OPTIONS ]
.SH DESCRIPTION
.B arkistomo-cli
is the command-line front end of Arkistomo. It previews, sorts (copies or
moves, each copy verified, nothing ever overwritten), undoes a move, resumes an
interrupted run, and finds target conflicts, duplicates and similar images.
Its messages are in Finnish; the text below is the program's own
.BR \\-\\-help .
.PP
.nf
${help}
.fi
.SH FILES
Reports, move manifests and the run history are kept in the folder
.I Arkistomo_raportit
inside the destination. Settings and saved workflows are read from
.IR \\(Do{XDG_CONFIG_HOME:-\\(ti/.config}/Arkistomo/asetukset.json .
.SH SEE ALSO
.BR arkistomo (1)
")
