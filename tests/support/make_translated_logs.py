#!/usr/bin/env python3
"""Writes the test suite's English EAC logs translated into every language of
EAC's phrase table, each in every encoding EAC and other programs leave them
in: UTF-16 little-endian with a byte-order mark, UTF-8 with and without one,
and the ANSI code page of the language.

    make_translated_logs.py PHRASE_FOLDER OUTPUT_FOLDER

Writes OUTPUT_FOLDER/LANG-FORM-ENCODING.log (FORM: track, image; ENCODING:
utf16, utf8, utf8bom, ansi). The logs are of the test's three-track disc
(20, 15 and 25 sectors); their values are stand-ins made of decimal digits
alone, which the test replaces with the disc's own before it writes a log
beside the disc (decimal digits are no trail byte of any double-byte code
page, so they are found in every encoding):
  11111111, 22222222, 33333333: the tracks' Copy CRCs;
  51111111, 52222222, 53333333: their AccurateRip v2 checksums;
  44444444: the image's range CRC.
Phrases go in as EAC writes them: each phrase's spellings taken in turn by
the encodings, so that every spelling is read; a phrase the language lacks
in English, as EAC leaves it.
"""
import json
import os
import sys

# The code pages of the phrase data's README.
ANSI = {"bg": "cp1251", "ru": "cp1251", "cs": "cp1250", "pl": "cp1250", "sk": "cp1250",
        "sr": "cp1250", "jp": "cp932", "zh": "cp936", "ko": "cp949"}
ENCODINGS = ["utf16", "utf8", "utf8bom", "ansi"]

HEAD = [
    "{1288} V1.0 beta 3 from 29. {1250} 2011",
    "",
    "{1274}14. {1242} 2021, 20:15",
    "",
    "Vantrel Test Band / Proof of Concept",
    "",
    "{1233}PLEXTOR DVDR   PX-760A   Adapter: 1  ID: 0",
    "",
    "{1234}               : {1295}",
    "{1297} : {15}",
    "{1298}      : {15}",
    "{1296} : {16}",
    "",
    "{1256}                      : 30",
    "{1257}          : {16}",
    "{1264} : {15}",
    "{1265}   : {16}",
    "{1338}       : {15}",
    "{1305}                              : {1267}",
    "{1320}                                : {1322}",
    "",
    "{1258}              : {1260}",
    "{1310}                   : {1261}",
    "",
    "",
    "{1289}",
    "",
    "     {1290} |   {1291}  |  {1292}  | {1293} | {1294} ",
    "    ---------------------------------------------------------",
    "        1  |  0:00.00 |  0:00.20 |         0    |       19   ",
    "        2  |  0:00.20 |  0:00.15 |        20    |       34   ",
    "        3  |  0:00.35 |  0:00.25 |        35    |       59   ",
    "",
    "",
]

TRACKS = [
    "{1226}  1",
    "",
    "{1269}C:\\Rips\\01 - One.wav",
    "",
    "{1217}98.0 %",
    "{1299}4.2 X",
    "{1227}100.0 %",
    "{1271}11111111",
    "{1272}11111111",
    "{1281}12)  [51111111]  (AR v2)",
    "{1220}",
    "",
    "{1226}  2",
    "",
    "{1269}C:\\Rips\\02 - Two.wav",
    "",
    "{1270} 0:00:02.00",
    "",
    "{1217}100.0 %",
    "{1227}99.8 %",
    "{1271}22222222",
    "{1272}22222222",
    "{1330} {1332}3)  [52222222]{1331} [55667788]  (AR v2)",
    "{1221}",
    "",
    "{1226}  3",
    "",
    "{1269}C:\\Rips\\03 - Three.wav",
    "",
    "{1217}87.5 %",
    "{1227}100.0 %",
    "{1272}33333333",
    "{1283}",
    "{1220}",
    "",
    "1 {1340}",
    "1 {1339}",
    "",
    "{1224}",
    "",
]

RANGE = [
    "{1210}",
    "",
    "{1211}",
    "",
    "{1269}C:\\Rips\\Vantrel Test Band - Proof of Concept.wav",
    "",
    "{1217}100.0 %",
    "{1299}6.3 X",
    "{1218}100.0 %",
    "{1271}44444444",
    "{1272}44444444",
    "{1220}",
    "",
    "{1222}",
    "",
    "",
]

SUMMARY = [
    "{1275}",
    "",
    "{1226}  1  {1277}12)  [51111111]  (AR v2)",
    "{1226}  2  {1337} {1332}3)  [52222222]{1331} [55667788]  (AR v2)",
    "{1226}  3  {1279}",
    "",
    "{1335}",
    "",
    "{1225}",
]


def spellings(value):
    return value if isinstance(value, list) else [value]


def fill(line, phrases, english, turn, codec):
    out = ""
    while "{" in line:
        before, _, rest = line.partition("{")
        key, _, line = rest.partition("}")
        choices = [t for t in spellings(phrases.get(key, english[key])) if t] or \
            spellings(english[key])
        if codec:
            fitting = [t for t in choices if can_encode(t, codec)]
            choices = fitting or choices
        out += before + choices[turn % len(choices)]
    return out + line


def can_encode(text, codec):
    try:
        text.encode(codec)
        return True
    except UnicodeEncodeError:
        return False


def main(phrase_folder, output):
    os.makedirs(output, exist_ok=True)
    with open(os.path.join(phrase_folder, "en.json"), encoding="utf-8") as f:
        english = json.load(f)
    with open(os.path.join(phrase_folder, "master.json"), encoding="utf-8") as f:
        languages = sorted(json.load(f))
    for code in languages:
        with open(os.path.join(phrase_folder, code + ".json"), encoding="utf-8") as f:
            phrases = {k: v for k, v in json.load(f).items() if k.isdigit()}
        for form, body in (("track", HEAD + TRACKS + SUMMARY), ("image", HEAD + RANGE + SUMMARY)):
            for turn, encoding in enumerate(ENCODINGS):
                codec = ANSI.get(code, "cp1252") if encoding == "ansi" else None
                text = "\r\n".join(fill(line, phrases, english, turn, codec) for line in body)
                text += "\r\n"
                if encoding == "utf16":
                    data = b"\xff\xfe" + text.encode("utf-16-le")
                elif encoding == "utf8":
                    data = text.encode("utf-8")
                elif encoding == "utf8bom":
                    data = b"\xef\xbb\xbf" + text.encode("utf-8")
                else:
                    data = text.encode(codec, errors="replace")
                path = os.path.join(output, "%s-%s-%s.log" % (code, form, encoding))
                try:
                    with open(path, "rb") as f:
                        if f.read() == data:
                            continue
                except OSError:
                    pass
                with open(path, "wb") as f:
                    f.write(data)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
