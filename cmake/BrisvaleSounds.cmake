# Sounds and music made at build time from sound descriptions (".sox" files):
# each voice of a description is rendered by sox, the voices are mixed, and
# the mix is encoded to Ogg Vorbis by oggenc.
#
# A description, one sound per file:
#   # a comment (to the end of the line)
#   voice: synth 0.2 pluck E5 fade 0 0.2 0.15     sox effects of one voice,
#          : synth 0.4 pluck G5                   continued on the next lines
#   voice: synth 0.6 sine 110 vol 0.3             another voice, mixed with it
#   mix: norm -3 reverb 30                        effects of the mix (optional)
# Each voice starts from silence ("sox -n") at 44.1 kHz, 16 bits, mono; a
# description names sox effects only, never files.
#
# bv_make_sounds(<source folder> <made folder>): every "<path>/<name>.sox"
# below the source folder becomes "<made folder>/<path>/<name>.ogg"; the
# outputs are appended to the caller's variable BV_GENERATED_SOUNDS.

if(NOT CMAKE_SCRIPT_MODE_FILE)
  find_program(BV_SOX sox)
  find_program(BV_OGGENC oggenc)
  if(NOT BV_SOX OR NOT BV_OGGENC)
    message(FATAL_ERROR "The demo's sounds need sox and oggenc (Debian's sox and vorbis-tools: scripts/setup)")
  endif()
  set(BV_SOUNDS_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

  function(bv_make_sounds source_folder made_folder)
    file(GLOB_RECURSE descriptions CONFIGURE_DEPENDS RELATIVE ${source_folder} ${source_folder}/*.sox)
    list(SORT descriptions)
    set(outputs)
    foreach(description ${descriptions})
      string(REGEX REPLACE "\\.sox$" ".ogg" relative ${description})
      set(output ${made_folder}/${relative})
      add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -DSOX=${BV_SOX} -DOGGENC=${BV_OGGENC} -DSOURCE=${source_folder}/${description}
                -DOUTPUT=${output} -P ${BV_SOUNDS_SCRIPT}
        DEPENDS ${source_folder}/${description} ${BV_SOUNDS_SCRIPT}
        COMMENT "Making the sound ${output}"
        VERBATIM)
      list(APPEND outputs ${output})
    endforeach()
    set(BV_GENERATED_SOUNDS ${BV_GENERATED_SOUNDS} ${outputs} PARENT_SCOPE)
  endfunction()
  return()
endif()

# Script mode: cmake -DSOX=.. -DOGGENC=.. -DSOURCE=<description> -DOUTPUT=<file.ogg> -P BrisvaleSounds.cmake
foreach(variable SOX OGGENC SOURCE OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "BrisvaleSounds.cmake needs -D${variable}=")
  endif()
endforeach()

file(STRINGS ${SOURCE} lines ENCODING UTF-8)
set(voices)
set(voice_count 0)
set(mix "")
set(current "")
set(line_number 0)
foreach(line IN LISTS lines)
  math(EXPR line_number "${line_number} + 1")
  string(REGEX REPLACE "#.*$" "" line "${line}")
  string(STRIP "${line}" line)
  if(line STREQUAL "")
    continue()
  endif()
  if(line MATCHES "^voice:(.*)$")
    math(EXPR voice_count "${voice_count} + 1")
    set(voice_${voice_count} "${CMAKE_MATCH_1}")
    set(current voice_${voice_count})
  elseif(line MATCHES "^mix:(.*)$")
    set(mix "${CMAKE_MATCH_1}")
    set(current mix)
  elseif(current STREQUAL "")
    message(FATAL_ERROR "${SOURCE}:${line_number}: effects before the first \"voice:\"")
  else()
    set(${current} "${${current}} ${line}")
  endif()
endforeach()
if(voice_count EQUAL 0)
  message(FATAL_ERROR "${SOURCE}: no \"voice:\"")
endif()

get_filename_component(output_folder ${OUTPUT} DIRECTORY)
get_filename_component(stem ${OUTPUT} NAME_WE)
set(work ${output_folder}/.${stem}.work)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})

# Runs sox with the arguments; a failure names the description.
function(run_sox)
  execute_process(COMMAND ${SOX} ${ARGN} RESULT_VARIABLE result ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${SOURCE}: sox failed: ${error}")
  endif()
endfunction()

# -R: repeatable output (the same noise and dither every build).
set(format -r 44100 -b 16 -c 1)
set(rendered)
foreach(i RANGE 1 ${voice_count})
  separate_arguments(effects UNIX_COMMAND "${voice_${i}}")
  run_sox(-R -n ${format} ${work}/voice_${i}.wav ${effects})
  list(APPEND rendered ${work}/voice_${i}.wav)
endforeach()
separate_arguments(mix_effects UNIX_COMMAND "${mix}")
if(voice_count EQUAL 1)
  run_sox(-R ${rendered} ${format} ${work}/mix.wav ${mix_effects})
else()
  run_sox(-R -m ${rendered} ${format} ${work}/mix.wav ${mix_effects})
endif()

# A fixed serial number keeps the file the same from build to build.
execute_process(COMMAND ${OGGENC} -Q -s 4049 -q 3 -o ${OUTPUT} ${work}/mix.wav RESULT_VARIABLE result
                ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${SOURCE}: oggenc failed: ${error}")
endif()
file(REMOVE_RECURSE ${work})
