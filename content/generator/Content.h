#pragma once
// The pieces of the theme, each written below the output folder.
#include "content/generator/Mesh.h"
#include "content/generator/Output.h"

namespace content {

void MakeRoom(COutput& output);                     // Data\Models\room.mlf and its pictures
void MakeWindowPane(COutput& output, CMesh& room);  // the night outside, added to the room
void MakeProps(COutput& output, CMesh& room);       // books, a jug, a log basket, a painting
void MakeChair(COutput& output);                    // chair.mlf, rocking
void MakeShadows(COutput& output);                  // shadows.mlf
void MakeClockHands(COutput& output);               // clock_arrow_hour.MLF, clock_arrow_minute.MLF
void MakeFire(COutput& output);                     // fire.mlf and both flame sequences
void MakeParticlePictures(COutput& output);         // the sparks' and flames' sprites
void MakeSoundtrack(COutput& output, const std::string& wavePath);  // the fire's sound as WAV

}  // namespace content
