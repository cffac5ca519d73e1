#pragma once
// The product's skin pack: its six skins as one package that the game imports, made at build
// time and kept among the packaged assets under a fixed name.

inline constexpr char kSkinPackFileName[] = "skin_pack.mcpack";
