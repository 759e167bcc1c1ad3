"""Prints a Standard MIDI File as mido reads it: one line per event, with absolute ticks."""
import sys

import mido

f = mido.MidiFile(sys.argv[1])
print("file", f.type, len(f.tracks), f.ticks_per_beat)
tick = 0
for message in f.tracks[0]:
    tick += message.time
    if message.type == "set_tempo":
        print("tempo", tick, message.tempo)
    elif message.type in ("note_on", "note_off"):
        print(message.type, tick, message.channel, message.note, message.velocity)
    elif message.type == "end_of_track":
        print("end", tick)
    else:
        print("other", tick, message.type)
