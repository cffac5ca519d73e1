#include "skins.hpp"

#include <functional>

#include "noise.hpp"

namespace art {
namespace {

enum class Face { Top, Bottom, Right, Front, Left, Back };

// Colour of one texel of a body part; x and y are local to the face.
using Painter = std::function<Color(Face, int x, int y)>;

// Unfolds a w x h x d box at (u, v) in the standard layout:
// top and bottom above, then right, front, left and back side by side.
void paint_box(Canvas& skin, int u, int v, int w, int h, int d, const Painter& paint, std::uint32_t seed) {
  auto face = [&](Face f, int fx, int fy, int fw, int fh) {
    for (int y = 0; y < fh; ++y)
      for (int x = 0; x < fw; ++x) {
        Color c = paint(f, x, y);
        // A little texel noise, like hand-shaded skins.
        float n = 0.94f + 0.12f * hash01(fx + x, fy + y, seed);
        skin.set(fx + x, fy + y, shade(c, n));
      }
  };
  face(Face::Top, u + d, v, w, d);
  face(Face::Bottom, u + d + w, v, w, d);
  face(Face::Right, u, v + d, d, h);
  face(Face::Front, u + d, v + d, w, h);
  face(Face::Left, u + d + w, v + d, d, h);
  face(Face::Back, u + d + w + d, v + d, w, h);
}

struct Character {
  Painter head, body, arm, leg;
};

bool is_side(Face f) { return f == Face::Left || f == Face::Right; }

// Eyes on row y: white outside, pupil inside, the pupils at x = 2 and 5.
bool eye(int x, int y, int row, Color& c, Color pupil) {
  if (y != row) return false;
  if (x == 2 || x == 5) {
    c = pupil;
    return true;
  }
  if (x == 1 || x == 6) {
    c = rgb(0xf4f4f4);
    return true;
  }
  return false;
}

Character knight() {
  const Color helm = rgb(0x9aa3ad), helm_dark = rgb(0x666e78), skin = rgb(0xd9a27a), plume = rgb(0xc0392b);
  const Color coat = rgb(0x2d4f9e), coat_dark = rgb(0x223c78), gold = rgb(0xe8b530), chain = rgb(0x7d858e);
  const Color leather = rgb(0x6b4a2e);
  Character ch;
  ch.head = [=](Face f, int x, int y) {
    Color c;
    if (f == Face::Top) return (x == 3 || x == 4) ? plume : helm;
    if (f == Face::Bottom) return skin;
    if (f == Face::Front) {
      if (y == 0) return helm;
      if (y == 1) return helm_dark;
      if (x == 0 || x == 7) return helm;
      if ((x == 3 || x == 4) && y <= 4) return helm_dark;
      if (eye(x, y, 4, c, rgb(0x2b6cd4))) return c;
      if (y == 6 && (x == 3 || x == 4)) return rgb(0x8a4a3a);
      return skin;
    }
    if (y == 1 && x % 2 == 0) return rgb(0xc9d0d7);  // rivets
    return y == 7 ? helm_dark : helm;
  };
  ch.body = [=](Face f, int x, int y) {
    if (f == Face::Top) return chain;
    if (y == 8) return (f == Face::Front && (x == 3 || x == 4)) ? gold : leather;
    if (is_side(f)) return y <= 2 ? chain : coat_dark;
    if (f == Face::Front) {
      bool cross = ((x == 3 || x == 4) && y >= 1 && y <= 6) || (y == 3 && x >= 2 && x <= 5);
      if (cross) return gold;
      if (y == 0) return chain;
    }
    return (x == 0 || x == 7) ? coat_dark : coat;
  };
  ch.arm = [=](Face f, int x, int y) {
    if (f == Face::Bottom) return leather;
    if (f == Face::Top) return helm;
    if (y <= 2) return helm;  // pauldron
    if (y >= 10) return leather;
    return ((x + y) % 2 == 0) ? chain : shade(chain, 0.8f);
  };
  ch.leg = [=](Face f, int x, int y) {
    if (f == Face::Bottom) return helm_dark;
    if (f == Face::Top) return coat_dark;
    if (y >= 9) return y == 9 ? helm_dark : helm;
    return ((x + y) % 2 == 0) ? chain : shade(chain, 0.8f);
  };
  return ch;
}

Character explorer() {
  const Color hat = rgb(0xc9a66b), band = rgb(0x5a3b1e), hair = rgb(0x6b4423), skin = rgb(0xe0ac80);
  const Color jacket = rgb(0x3f7d3a), jacket_dark = rgb(0x2f5f2b), shirt = rgb(0xeeeadf), strap = rgb(0x7a5230);
  const Color khaki = rgb(0xb59a6a), boots = rgb(0x4a3020);
  Character ch;
  ch.head = [=](Face f, int x, int y) {
    Color c;
    if (f == Face::Top) return hat;
    if (f == Face::Bottom) return skin;
    if (y == 0) return hat;
    if (y == 1) return band;
    if (f == Face::Front) {
      if (y == 2 && (x <= 1 || x >= 5)) return hair;
      if (y == 3 && (x == 1 || x == 2 || x == 5 || x == 6)) return rgb(0x4a2e16);  // brows
      if (eye(x, y, 4, c, rgb(0x3a8a3a))) return c;
      if (y == 5 && (x == 3 || x == 4)) return shade(skin, 0.85f);
      if (y == 6 && (x == 3 || x == 4)) return rgb(0x9a5a4a);
      return skin;
    }
    if (f == Face::Back) return y <= 6 ? hair : skin;
    // Sides: hair above the ear, which sits on the front half.
    bool front_half = (f == Face::Right) ? x >= 4 : x <= 3;
    if (y <= 3 || !front_half) return hair;
    return y == 4 && (x == 3 || x == 4) ? shade(skin, 0.85f) : skin;
  };
  ch.body = [=](Face f, int x, int y) {
    if (f == Face::Top) return jacket;
    if (y >= 9) return khaki;
    if (y == 8) return (f == Face::Front && (x == 3 || x == 4)) ? rgb(0xd8b040) : strap;
    if (f == Face::Front) {
      if (x == y + 1 && y <= 6) return strap;
      if (x == 3 || x == 4) return shirt;
      return (x == 2 || x == 5) ? jacket_dark : jacket;
    }
    if (f == Face::Back) {
      bool pack = x >= 1 && x <= 6 && y >= 1 && y <= 7;
      if (pack) return (y <= 2) ? rgb(0x5e3d22) : rgb(0x8a5f36);
      return jacket;
    }
    return jacket_dark;
  };
  ch.arm = [=](Face f, int, int y) {
    if (f == Face::Top) return jacket;
    if (f == Face::Bottom) return skin;
    if (y <= 4) return jacket;
    if (y == 5) return jacket_dark;
    return skin;
  };
  ch.leg = [=](Face f, int x, int y) {
    if (f == Face::Top) return khaki;
    if (f == Face::Bottom) return boots;
    if (y >= 9) return y == 9 ? rgb(0x6e4a30) : boots;
    if (f == Face::Front && y >= 2 && y <= 3 && x <= 1) return shade(khaki, 0.8f);  // pocket
    return khaki;
  };
  return ch;
}

Character ninja() {
  const Color hood = rgb(0x24272e), hood_dark = rgb(0x17191e), red = rgb(0xc0392b), skin = rgb(0xd7a07a);
  const Color mask = rgb(0x3a3d45), wrap = rgb(0x6f737c);
  Character ch;
  ch.head = [=](Face f, int x, int y) {
    Color c;
    if (f == Face::Top || f == Face::Bottom) return hood;
    if (y == 1) return red;
    if (f == Face::Front) {
      if (y == 3 && x >= 1 && x <= 6) return (x == 1 || x == 6) ? hood_dark : skin;
      if (y == 4 && x >= 1 && x <= 6) {
        if (eye(x, y, 4, c, rgb(0x1a1a1a))) return c;
        return skin;
      }
      if (y >= 5) return mask;
      return hood;
    }
    if (f == Face::Back && (x == 3 || x == 4) && y >= 2 && y <= 4) return red;  // knot tails
    return hood;
  };
  ch.body = [=](Face f, int x, int y) {
    if (f == Face::Top) return hood;
    if (y == 8) return red;
    if ((f == Face::Front && x == 7 - y) || (f == Face::Back && x == y)) return red;  // sash
    if (f == Face::Front && y == 0 && (x == 3 || x == 4)) return mask;
    return (y % 4 == 3) ? hood_dark : hood;
  };
  ch.arm = [=](Face f, int, int y) {
    if (f == Face::Top) return hood;
    if (f == Face::Bottom) return mask;
    if (y >= 7 && y <= 10) return (y % 2 == 0) ? wrap : shade(wrap, 0.75f);
    if (y == 11) return mask;
    return hood;
  };
  ch.leg = [=](Face f, int, int y) {
    if (f == Face::Top) return hood;
    if (f == Face::Bottom) return hood_dark;
    if (y >= 7 && y <= 10) return (y % 2 == 1) ? wrap : shade(wrap, 0.75f);
    return y == 11 ? hood_dark : hood;
  };
  return ch;
}

Character robot() {
  const Color metal = rgb(0xb8c2cc), seam = rgb(0x7b8794), visor = rgb(0x16202b), eye_glow = rgb(0x6ff8ff);
  const Color teal = rgb(0x2f9e98), core = rgb(0xff9f1c), joint = rgb(0x4a525c);
  Character ch;
  ch.head = [=](Face f, int x, int y) {
    if (f == Face::Top) {
      if ((x == 3 || x == 4) && (y == 3 || y == 4)) return core;  // antenna base
      return (x == 0 || x == 7 || y == 0 || y == 7) ? seam : metal;
    }
    if (f == Face::Bottom) return joint;
    if (f == Face::Front) {
      if (y >= 2 && y <= 4 && x >= 1 && x <= 6) {
        if (y == 3 && (x == 2 || x == 5)) return eye_glow;
        if (y == 3 && (x == 1 || x == 6)) return shade(eye_glow, 0.55f);
        return visor;
      }
      if (y == 6 && x >= 2 && x <= 5) return (x % 2 == 0) ? joint : seam;
      return (y == 0 || y == 7) ? seam : metal;
    }
    if (is_side(f) && (x == 3 || x == 4) && (y == 3 || y == 4)) return teal;  // ear bolt
    if (f == Face::Back && y >= 2 && y <= 6 && x >= 1 && x <= 6) return (y % 2 == 0) ? seam : metal;
    return (y == 0 || y == 7) ? seam : metal;
  };
  ch.body = [=](Face f, int x, int y) {
    if (f == Face::Top) return teal;
    if (y >= 9) return joint;
    if (f == Face::Front) {
      if ((x == 3 || x == 4) && (y == 3 || y == 4)) return core;
      if (x >= 2 && x <= 5 && y >= 2 && y <= 5) return visor;
      if (y == 7) return seam;
      return (x == 0 || x == 7) ? seam : metal;
    }
    if (f == Face::Back && (y == 2 || y == 4 || y == 6) && x >= 2 && x <= 5) return joint;  // vents
    return metal;
  };
  ch.arm = [=](Face f, int, int y) {
    if (f == Face::Top) return teal;
    if (f == Face::Bottom) return joint;
    if (y <= 2) return teal;
    if (y == 6 || y >= 10) return joint;
    return metal;
  };
  ch.leg = [=](Face f, int, int y) {
    if (f == Face::Top) return joint;
    if (f == Face::Bottom) return joint;
    if (y == 5) return joint;
    if (y >= 10) return teal;
    return metal;
  };
  return ch;
}

Character miner() {
  const Color helmet = rgb(0xf2c12e), helmet_dark = rgb(0xc29512), lamp = rgb(0xfff6b0), hair = rgb(0xd8632b);
  const Color skin = rgb(0xf1c19a), shirt = rgb(0x6a4c9c), vest = rgb(0xff7f27), stripe = rgb(0xe6e6e6);
  const Color jeans = rgb(0x3b5ea8), boots = rgb(0x5a3a22), glove = rgb(0x8a5a30);
  Character ch;
  ch.head = [=](Face f, int x, int y) {
    Color c;
    if (f == Face::Top) return (x == 0 || x == 7 || y == 0 || y == 7) ? helmet_dark : helmet;
    if (f == Face::Bottom) return skin;
    if (y == 0) return (f == Face::Front && (x == 3 || x == 4)) ? rgb(0x7a7a7a) : helmet;
    if (y == 1) return (f == Face::Front && (x == 3 || x == 4)) ? lamp : helmet_dark;
    if (f == Face::Front) {
      if (y == 2 && (x <= 2 || x >= 6)) return hair;
      if ((x == 0 || x == 7) && y <= 6) return hair;
      if (eye(x, y, 4, c, rgb(0x2f6fd0))) return c;
      if (y == 5 && (x == 1 || x == 6)) return rgb(0xf08a8a);  // blush
      if (y == 6 && (x == 3 || x == 4)) return rgb(0xb5554a);
      return skin;
    }
    return hair;
  };
  ch.body = [=](Face f, int x, int y) {
    if (f == Face::Top) return vest;
    if (y >= 9) return jeans;
    if (y == 8) return boots;
    if (f == Face::Back && y <= 2) return hair;  // long hair falls on the back
    if (y == 6) return stripe;
    if (f == Face::Front && x >= 2 && x <= 5) return shirt;
    return vest;
  };
  ch.arm = [=](Face f, int, int y) {
    if (f == Face::Top) return shirt;
    if (f == Face::Bottom) return glove;
    if (y <= 4) return shirt;
    if (y >= 10) return glove;
    return skin;
  };
  ch.leg = [=](Face f, int x, int y) {
    if (f == Face::Top) return jeans;
    if (f == Face::Bottom) return boots;
    if (y >= 10) return boots;
    if (f == Face::Front && y >= 5 && y <= 6 && x >= 1 && x <= 2) return rgb(0x5577c0);  // knee patch
    return jeans;
  };
  return ch;
}

Character wizard() {
  const Color hat = rgb(0x4b2a7a), gold = rgb(0xe8c24a), skin = rgb(0xe8b896), beard = rgb(0xeeeeee);
  const Color robe = rgb(0x5b2a86), robe_dark = rgb(0x431f63), shoe = rgb(0x2b1d3a);
  Character ch;
  ch.head = [=](Face f, int x, int y) {
    Color c;
    if (f == Face::Top) return (x == 2 && y == 5) || (x == 5 && y == 2) ? gold : hat;
    if (f == Face::Bottom) return beard;
    if (y == 0) return hat;
    if (y == 1) return gold;
    if (f == Face::Front) {
      if (y == 3 && x >= 1 && x <= 6 && x != 3 && x != 4) return beard;  // brows
      if (eye(x, y, 4, c, rgb(0x24407a))) return c;
      if (y == 5) return (x == 3 || x == 4) ? shade(skin, 0.85f) : beard;
      if (y == 6 && (x == 3 || x == 4)) return rgb(0x6a3a3a);
      if (y >= 5) return beard;
      return skin;
    }
    return beard;  // white hair round the sides and back
  };
  ch.body = [=](Face f, int x, int y) {
    if (f == Face::Top) return robe;
    if (y == 7) return gold;  // rope belt
    if (f == Face::Front) {
      int half = y <= 2 ? 3 : (y <= 4 ? 2 : 0);
      if (half > 0 && x >= 4 - half && x <= 3 + half) return beard;
      if (x == 3 || x == 4) return y > 7 ? gold : robe_dark;
    }
    if (hash01(x, y, 77 + std::uint32_t(f)) < 0.08f) return gold;  // embroidered stars
    return robe;
  };
  ch.arm = [=](Face f, int, int y) {
    if (f == Face::Top) return robe;
    if (f == Face::Bottom) return skin;
    if (y == 9) return gold;
    if (y >= 10) return skin;
    return robe;
  };
  ch.leg = [=](Face f, int, int y) {
    if (f == Face::Top) return robe;
    if (f == Face::Bottom) return shoe;
    if (y == 11) return shoe;
    if (y == 10) return gold;
    return (y % 3 == 2) ? robe_dark : robe;
  };
  return ch;
}

Character character(int index) {
  switch (index) {
    case 0: return knight();
    case 1: return explorer();
    case 2: return ninja();
    case 3: return robot();
    case 4: return miner();
    default: return wizard();
  }
}

}  // namespace

void draw_skin(int index, bool slim, Canvas& skin) {
  Character ch = character(index);
  std::uint32_t seed = 300 + std::uint32_t(index);
  const int arm = slim ? 3 : 4;
  paint_box(skin, 0, 0, 8, 8, 8, ch.head, seed);
  paint_box(skin, 16, 16, 8, 12, 4, ch.body, seed);
  paint_box(skin, 40, 16, arm, 12, 4, ch.arm, seed);  // right arm
  paint_box(skin, 32, 48, arm, 12, 4, ch.arm, seed);  // left arm
  paint_box(skin, 0, 16, 4, 12, 4, ch.leg, seed);   // right leg
  paint_box(skin, 16, 48, 4, 12, 4, ch.leg, seed);  // left leg
}

void draw_skin_front(const Canvas& skin, bool slim, Canvas& out, int x, int y, int scale) {
  const int arm = slim ? 3 : 4;
  out.blit_region(skin, 8, 8, 8, 8, x + 4 * scale, y, scale);                 // head
  out.blit_region(skin, 20, 20, 8, 12, x + 4 * scale, y + 8 * scale, scale);  // body
  out.blit_region(skin, 44, 20, arm, 12, x + (4 - arm) * scale, y + 8 * scale, scale);  // right arm
  out.blit_region(skin, 36, 52, arm, 12, x + 12 * scale, y + 8 * scale, scale);         // left arm
  out.blit_region(skin, 4, 20, 4, 12, x + 4 * scale, y + 20 * scale, scale);  // right leg
  out.blit_region(skin, 20, 52, 4, 12, x + 8 * scale, y + 20 * scale, scale); // left leg
}

}  // namespace art
