#pragma once

#include "StreamIdentity.h"

namespace tovin {

// tovinator --measure OUT.csv | --measure-stimulus OUT.wav | --analyze REC.wav OUT.csv [OPTIONS]
// (MeasureOptions.h). Need no display: a picture is painted on Qt's offscreen platform.
// `argv[1]` names the command. Creates the application object when none exists.
// --measure plays the sweep through the output device while the capture device records it;
// --analyze reads a recording of the stimulus file. Both write the response (and the picture, the
// distortion) only when there is one, and print the latency, H2 and H3 at 1 kHz and the noise
// floor on standard output; a recording that cannot be measured (clipped, silent, too short,
// samples dropped) is reported on standard error and nothing is written. A measurement that would
// need more memory than there is is refused before it starts.
// Exit status: 0 with a response (or the stimulus written), 1 when there is none or a file cannot
// be read or written, 2 for a bad command line; 130 or 143 when Ctrl+C or SIGTERM stopped --measure.
// The sound server shows --measure's stream as `identity` says.
int runMeasureCommand(int argc, char** argv, const StreamIdentity& identity = {});

} // namespace tovin
