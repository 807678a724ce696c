/*
 * Holds the program's whole help text as one string and writes it in one call, to standard output
 * or standard error as the caller chooses. The text goes from the commands to the format options
 * that encode and rip share, then to the rules that hold across commands: -j, overwriting, where
 * settings are kept and the exit codes. Nothing in it is looked up at run time, so a change to a
 * command's options, defaults or exit codes has to be made here by hand as well.
 */
#include "commands/commands.h"

#include <cstdio>

// Printed without loading the plug-in, so the bitrates after --bitrate are
// written out: they are those of the plug-in's catalogue, where --bitrate
// looks them up (MVR_GetFormatInfo, as `info` lists them); host_info_test
// holds the two together.
void printUsage(bool toStdout) {
    // fputs writes the text as it stands, so the percent signs of %artist% and the other name
    // fields need no doubling; with printf they would be taken for conversions. The adjacent
    // literals join into one string, so each line needs its own \n. Descriptions start after 28
    // characters, and a longer command pushes its own further right. The number of formats appears
    // twice, as 28 under info and as the range 0 to 27 under --format, and the two must change
    // together.
    std::fputs(
        "Usage: vantrel-host COMMAND [ARGUMENTS]\n"
        "\n"
        "Commands:\n"
        "  info                      the plug-in's name, file type and its 28 formats\n"
        "  encode IN.wav [OUT.mp3]   encode a 16-bit stereo 44100 Hz WAV file\n"
        "         [--title T] [--artist A] [--album B] [--genre G]\n"
        "  encode IN.wav ... --output-dir DIR   several files, each as IN.mp3 in DIR\n"
        "  rip DISC.cue              one MP3 per audio track of a CD image (BIN, WAV,\n"
        "                            FLAC or WavPack), named \"NN - Title.mp3\", tagged\n"
        "                            from the sheet\n"
        "  rip IMAGE.flac|IMAGE.wv   the same for an image that keeps its sheet (or one\n"
        "                            track), tagged from the sheet and the file's tags\n"
        "  rip DISC ...              several sheets or images in one run, every track in\n"
        "                            one pool of workers (-j)\n"
        "         [--output-dir DIR] into DIR (default: the current folder)\n"
        "         [--name TEMPLATE]  names below DIR from %artist% %album% %title% %track%\n"
        "                            %disc% %genre% %year%, '/' for folders (default:\n"
        "                            \"%track% - %title%\")\n"
        "         [--track N]        only track N\n"
        "         [--no-verify]      write tracks that differ from the extraction log\n"
        "                            beside the sheet (refused otherwise)\n"
        "  config [NAME=VALUE ...]   show or set the encoder settings without the dialog:\n"
        "                            StereoMode=joint|two-channel, Copyright=, CRC=,\n"
        "                            Original=, Private= on|off\n"
        "  settings                  open the plug-in's settings dialog\n"
        "  about                     open the plug-in's About dialog\n"
        "  inspect FILE.mp3          frame headers, duration and ID3v1 tag of an MP3 file\n"
        "  synth OUT.wav [--seconds N]  write a stereo test tone (440 Hz left, 660 Hz right)\n"
        "  verify DISC.cue ...       prove a CD image without encoding: each track's CRCs\n"
        "                            and AccurateRip checksums, the disc's IDs, held\n"
        "                            against the extraction log beside the sheet\n"
        "         [--accuraterip]    and against the AccurateRip database\n"
        "         [--accuraterip-url BASE]  another server's database folder\n"
        "         [--recurse]        every sheet in the folders named and beneath them\n"
        "  help                      this text\n"
        "\n"
        "Format options for encode and rip (default 128 kbit/s stereo):\n"
        "  --format INDEX            a format index from 'info' (0 to 27)\n"
        "  --bitrate KBPS [--mono]   32 40 48 56 64 80 96 112 128 160 192 224 256 320\n"
        "\n"
        "-j N for encode, rip and verify: how many files to work on at once, each in\n"
        "a process of its own (default: the processors this process may use); every\n"
        "file comes out as with -j 1, which takes one after another.\n"
        "\n"
        "An existing output file is left as it is and that file fails, unless\n"
        "--overwrite is given (encode, rip, synth): then it is replaced, but only by a\n"
        "complete new file. No output may be one of the command's inputs.\n"
        "\n"
        "Settings are kept under HKEY_CURRENT_USER\\Software\\Vantrel Host.\n"
        "Exit codes: 0 all done, 1 some file failed, 2 wrong command line.\n",
        toStdout ? stdout : stderr);
}
