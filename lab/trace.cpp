#include "lab/trace.h"

#include <charconv>
#include <cmath>

#include "app/game_dlg.h"

namespace lab {

void AppendDouble(std::string& out, double v) {
  if (!std::isfinite(v)) {
    // JSON has no infinities; a world never holds one, but a trace must still parse.
    out += "null";
    return;
  }
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, res.ptr);
}

namespace {

void AppendInt(std::string& out, long v) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, res.ptr);
}

void Field(std::string& out, const char* name, long v) {
  out += '"';
  out += name;
  out += "\":";
  AppendInt(out, v);
}

void Field(std::string& out, const char* name, double v) {
  out += '"';
  out += name;
  out += "\":";
  AppendDouble(out, v);
}

}  // namespace

void AppendTraceLine(std::string& out, long tick, const CGameDlg& d) {
  out += '{';
  Field(out, "tick", tick);
  out += ',';
  Field(out, "count", static_cast<long>(d.m_count));
  out += d.m_cleared ? ",\"cleared\":true," : ",\"cleared\":false,";
  Field(out, "mateA", static_cast<long>(d.m_mateA));
  out += ',';
  Field(out, "mateB", static_cast<long>(d.m_mateB));
  out += ",\"creatures\":[";
  for (int i = 0; i < kCreatures; ++i) {
    if (i) out += ',';
    out += '{';
    Field(out, "x", d.m_x[i]);
    out += ',';
    Field(out, "y", d.m_y[i]);
    out += ',';
    Field(out, "dir", static_cast<long>(d.m_dir[i]));
    out += ',';
    Field(out, "target", static_cast<long>(d.m_target[i]));
    out += ',';
    Field(out, "bearing", static_cast<long>(d.m_bearing[i]));
    out += ',';
    Field(out, "meals", static_cast<long>(d.m_meals[i]));
    out += ',';
    Field(out, "fed", static_cast<long>(d.m_fed[i]));
    out += ',';
    Field(out, "frailty", d.m_frailty[i]);
    out += ',';
    Field(out, "cooldown", static_cast<long>(d.m_cooldown[i]));
    out += ",\"genes\":[";
    for (int g = 0; g < kGenes; ++g) {
      if (g) out += ',';
      AppendDouble(out, d.m_genes[i][g]);
    }
    out += "]}";
  }
  out += "],\"food\":[";
  for (int s = 0; s < kFoodSlots; ++s) {
    if (s) out += ',';
    out += '{';
    Field(out, "x", d.m_foodX[s]);
    out += ',';
    Field(out, "y", d.m_foodY[s]);
    out += ',';
    Field(out, "kind", static_cast<long>(d.m_foodKind[s]));
    out += '}';
  }
  out += "]}\n";
}

}  // namespace lab
