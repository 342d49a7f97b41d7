#!/bin/sh
# The navigator's --help and --version as help2man reads them: a line indented deeper than the
# descriptions' column (the list of receiver forms) is brought to that column, since help2man would
# take it for an item of its own. The program is $NAVIGATOR.
"$NAVIGATOR" "$@" | sed 's/^ \{23,\}/                      /'
