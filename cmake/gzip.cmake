# Compresses one file the way Debian wants documentation compressed: best
# compression, no name or time stamp in the header, so the same input gives
# the same bytes.
#
#   cmake -DGZIP=/usr/bin/gzip -DINPUT=file -DOUTPUT=file.gz -P gzip.cmake
execute_process(COMMAND "${GZIP}" -9 -n -c "${INPUT}"
                OUTPUT_FILE "${OUTPUT}.tmp"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE "${OUTPUT}.tmp")
  message(FATAL_ERROR "gzip ${INPUT} failed: ${result}")
endif()
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
