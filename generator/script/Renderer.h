#pragma once

namespace tovin {

// tovinator --render OUT.wav [OPTIONS] SCRIPT.tns
// Plays the script as the generator does when started with it on its command line (first-start
// settings, output settings from the options), through an offline sink, and writes every buffer
// the output would play, with the silence of the delay lines, to OUT.wav. Needs no display and no
// sound card, never sleeps, and reads or writes no stored settings.
// `argv[1]` is "--render". Creates a QCoreApplication when none exists.
// The WAV goes to a temporary file beside OUT.wav that replaces it when the render ends, so an
// existing file is never damaged by a render that could not start. "-" as OUT.wav writes it to
// standard output (a stream with "unknown" sizes when that cannot seek; never a terminal), "-" as
// SCRIPT.tns reads the script from standard input; messages go to standard error only. When
// standard error is a terminal it shows the progress.
// Exit status: 0 when the script ended normally, 1 when it ended with an error (invalid line,
// sound card error, unreadable delay, WAV write failure; the WAV written so far is complete and
// valid) or the script cannot be read or is not a regular file (nothing is written), 2 for a bad
// command line or an output that is the script itself, whatever names either (nothing is written);
// "-" as the spectrogram writes the PNG to standard output; 141 when the reader
// of standard output went away while SIGPIPE was ignored (otherwise that signal ends the render).
int runRenderCommand(int argc, char** argv);

} // namespace tovin
