#include <gtest/gtest.h>
#include <unistd.h>
#include "module_builder.h"
#include "module_file.h"
TEST(Smoke, LoadsAndRenders) {
  modbuild::ModuleBuilder m(4);
  int s = m.AddSample(modbuild::Sample::Square("sq", 64, 16).Loop(0, 64));
  m.SetCell(0, 0, 0, modbuild::Note(428, s));
  std::string path = testing::TempDir() + "smoke.mod";
  ASSERT_TRUE(m.WriteTo(path));
  CModuleFile f(path.c_str(), 44100, true, true, false);
  ASSERT_EQ(f.m_nLoadState, 2u);
  std::vector<uint8_t> buf(17640);
  uint32_t total = 0, got;
  while ((got = f.Render(buf.data(), buf.size())) > 0) total += got;
  EXPECT_GT(total, 44100u * 7);
  unlink(path.c_str());
}
