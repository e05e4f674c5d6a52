// The game's 52 collision actors, one block per actor, in index order.
//
//   actor N PICTURES frames A+B+... rect T/L/R/B | rect per-frame
//   SELECTOR: SHAPE; SHAPE; ...
//
// PICTURES are the sprite's animation pictures in animation order; frames
// gives the frame count of each animation. A selector names the frames its
// shapes go into: "every" (all frames), "aK" (all frames of animation K),
// "aK fX" or "aK fX-Y" (frames X to Y of animation K, counted from 0). A
// frame no selector names has no shapes. Shapes, added in the order written:
//   none                     no shapes (rectangle only)
//   rect T/L/R/B             this frame's rectangle (with "rect per-frame")
//   box L,B,R,T [ids t/l/r/b]
//                            four segments: top (L,T)->(R,T), left (L,B)->(L,T),
//                            right (R,T)->(R,B), bottom (R,B)->(L,B)
//   seg (x,y)->(x,y) [#id]   one segment
//   circle (x,y) rR [#id]    one circle
// Coordinates are pixels from the sprite's centre, y upwards; user ids
// default to 0. The builder adds everything with the mirror variants on.

#include "game/brenlow_CollisionActorTable.h"

namespace Brenlow {

const char* const kCollisionActorTable = R"(
actor 0 Animation0 frames 1 rect 384/-512/512/-384
actor 1 SOUNDON,SOUNDOFF frames 1+1 rect per-frame
  a0: rect 11/-13/13/-11
  a1: rect 11/-13/14/-11
actor 2 CURSOR frames 1 rect 16/-16/16/-16
actor 3 WALLB frames 1 rect 8/-8/8/-8
actor 4 ICE,ICEMELT frames 1+5 rect 82/-59/59/-82
  a0: seg (-38,61)->(33,61) #1; seg (-42,-39)->(-42,61); seg (38,61)->(38,-39); seg (37,-39)->(-41,-39) #56;
      seg (37,-36)->(-41,-36) #2; seg (37,-33)->(-41,-33) #2; seg (28,0)->(28,-35) #2;
      seg (-32,-34)->(-32,1) #2; seg (8,0)->(8,-35) #2; seg (-12,-35)->(-12,0) #2
actor 5 WALL frames 1 rect 8/-8/8/-8
actor 6 FALL1 frames 1 rect 86/-65/65/-86
  every: box -65,-86,65,86 ids 10/0/0/56; circle (0,-35) r45
actor 7 FALL frames 1 rect 100/-75/75/-100
  every: seg (-70,99)->(70,99) #11; seg (-75,-100)->(-75,99); seg (75,99)->(75,-100); seg (75,-100)->(-75,-100) #56;
         circle (0,-50) r45
actor 8 DOORCLOSE,DOOROPEN frames 4+4 rect 200/-100/100/-200
  a0 f1-3: box -37,-156,16,165
  a1 f0-2: box -36,-156,16,166
actor 9 SPIKE frames 1 rect 12/-57/57/-12
  every: box -55,-11,55,10
actor 10 LIGHTNING frames 6 rect 75/-75/75/-75
  every: circle (0,0) r50; circle (0,0) r15; circle (0,0) r35
actor 11 RAIN frames 4 rect 75/-75/75/-75
  every: box -69,-70,65,25
actor 12 EXPLOSION frames 1 rect 61/-81/81/-61
  every: circle (-5,0) r40; circle (-39,0) r5; circle (-20,0) r5; circle (-5,0) r5; circle (10,0) r5;
         circle (29,0) r5; circle (-5,0) r25
actor 13 DESTROYBALL frames 1 rect 32/-32/32/-32
  every: seg (-10,5)->(10,5); seg (5,10)->(5,-10); seg (10,-5)->(-10,-5); seg (-5,-10)->(-5,10);
         circle (0,0) r14; circle (0,0) r9; circle (0,0) r5
actor 14 SWITCH frames 1 rect 32/-32/32/-32
  every: box -25,-6,23,1
actor 15 REDBOX,BLUEBOX,GREENBOX,YELLOWBOX frames 1+1+1+1 rect 20/-20/20/-20
  every: circle (0,0) r18
actor 16 ERASE frames 1 rect 12/-12/12/-12
  every: circle (0,0) r10
actor 17 TELEPORTER frames 6 rect per-frame
  a0 f0-4: rect 139/-77/77/-139; circle (0,-50) r20; circle (0,0) r20; circle (0,50) r20
  a0 f5: rect 139/-77/78/-140; circle (0,-50) r20; circle (0,0) r20; circle (0,50) r20
actor 18 SPARKWIRE,ELECTRICWIRE frames 1+2 rect 28/-117/117/-28
  a0: box -63,-10,65,18
actor 19 OPENWIRE frames 1 rect 18/-51/51/-18
  every: box 8,-12,33,13
actor 20 SKELETON,SKELETONDEATH frames 2+5 rect 54/-25/25/-54
  a0: box -21,-51,20,47
actor 21 HINT frames 4 rect 37/-100/100/-37
actor 22 BOUNCEHINT frames 1 rect 205/-116/116/-205
actor 23 EXITHINT frames 1 rect 40/-38/38/-40
actor 24 HELP frames 1 rect 132/-206/206/-132
actor 25 RAYSTAND,RAYWALK,RAYJUMP,RAYDEAD frames 1+2+1+1 rect 50/-50/50/-50
  a0: circle (-10,-30) r15; circle (0,15) r25; circle (10,-30) r15
  a1: circle (10,-30) r15; circle (0,15) r25; circle (-10,-30) r15
  a2: circle (10,-30) r15; circle (0,15) r25; circle (-10,-30) r15
actor 26 YELLOWBALL frames 1 rect 15/-15/15/-15
  every: circle (0,1) r10
actor 27 REDBALL frames 1 rect 15/-15/15/-15
  every: circle (0,1) r10 #13
actor 28 GREENBALL frames 1 rect 15/-15/15/-15
  every: circle (0,1) r10 #11
actor 29 BLUEBALL frames 1 rect 15/-15/15/-15
  every: circle (0,1) r10 #10
actor 30 GRED,GBLUE,GGREEN,GYELLOW frames 1+1+1+1 rect 18/-43/43/-18
actor 31 RAYGUN,RAYSHOOT frames 1+2 rect 18/-43/43/-18
actor 32 BACKGROUND frames 1 rect 300/-400/400/-300
actor 33 SPARKWIRE,OPENCIRCUITWIRE,ELECTRICWIRE frames 1+3+2 rect 28/-117/117/-28
  a0: box -63,-10,65,18
  a1: box -58,-11,60,16
actor 34 WATERHINT frames 1 rect 26/-58/59/-26
actor 35 SHOCKHINT frames 1 rect 41/-49/49/-41
actor 36 DOORCLOSE_SIDEWAYS,DOOROPEN_SIDEWAYS frames 4+4 rect 100/-200/200/-100
  a0 f1-3: box -158,-18,166,38
  a1 f0-2: box -158,-18,166,38
actor 37 FALL2 frames 1 rect 52/-39/39/-52
  every: box -39,-52,39,52 ids 10/0/0/56
actor 38 DOORCLOSE_SMALL,DOOROPEN_SMALL frames 4+4 rect 50/-100/100/-50
  a0 f1-3: box -79,-8,82,18
  a1 f0-2: box -79,-9,83,19
actor 39 Animation1 frames 1 rect 300/-400/400/-300
actor 40 FIRE frames 3 rect 156/-227/227/-156
  every: box -148,-121,131,-9
actor 41 turretbase frames 1 rect 31/-40/40/-31
  every: circle (0,0) r30
actor 42 missile frames 1 rect 31/-40/40/-31
  every: box -30,-11,24,10
actor 43 missileex frames 1 rect 25/-25/25/-25
actor 44 turrettop frames 1 rect 31/-40/40/-31
actor 45 SPIKES_UP,SPIKES_DOWN frames 6+6 rect 24/-58/58/-24
  a0 f0: box -57,-24,57,-6
  a0 f1: box -57,-21,56,0
  a0 f2: box -57,-14,56,6
  a0 f3: box -57,-9,57,13
  a0 f4: box -57,-3,56,19
  a0 f5: box -57,4,57,24
  a1 f0: box -57,2,57,24
  a1 f1: box -57,-2,56,19
  a1 f2: box -57,-9,57,13
  a1 f3: box -57,-14,56,7
  a1 f4: box -58,-21,56,1
  a1 f5: box -57,-24,57,-6
actor 46 DOORCLOSE_SIDEWAYS2,DOOROPEN_SIDEWAYS frames 4+4 rect 100/-200/200/-100
  a0 f1-2: box -158,-18,166,38
  a0 f3: box -158,-18,166,38 ids 10/0/0/0
  a1 f0-2: box -158,-18,166,38
actor 47 FALL1,FALL3 frames 1+1 rect per-frame
  a0: rect 86/-65/65/-86; box -65,-86,65,86 ids 10/0/0/56; circle (0,-35) r45
  a1: rect 72/-54/54/-72; box -54,-72,54,72 ids 10/0/0/56; circle (0,-35) r35
actor 48 BOSS frames 2 rect 249/-150/150/-249
  every: box -147,-243,144,245
actor 49 WHITE frames 1 rect 11/-13/14/-11
actor 50 HLVX frames 1 rect 90/-400/400/-90
actor 51 WOLMARK frames 1 rect 222/-762/763/-223
)";

}  // namespace Brenlow
