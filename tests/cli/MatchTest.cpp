// zavix match and zavix accuracy against the simulator: the fitted table goes out through the
// apply path (four writes, each read back, the journal kept), --dry-run writes nothing, wrong
// entries are refused before the port is touched, and the plot is a picture of the error curve.
#include <cairo.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "conversions/RangeFit.h"
#include "conversions/SensorCatalogue.h"
#include "tests/cli/CliFixture.h"

namespace {

float FloatAt(const LoggedRequest& r, int offset = 0) {
  std::uint32_t bits = 0;
  for (int i = 3; i >= 0; --i)
    bits = (bits << 8) | static_cast<std::uint32_t>(r.Bytes[3 + offset + i]);
  return std::bit_cast<float>(bits);
}

// "worst error +0.00046 C" in the output, as a number.
double WorstOf(const std::string& out) {
  const std::string key = "worst error ";
  const std::size_t at = out.find(key);
  return at == std::string::npos ? NAN : std::strtod(out.c_str() + at + key.size(), nullptr);
}

class MatchTest : public CliFixture {};

TEST_F(MatchTest, UploadsTheFittedTableThroughTheApplyPath) {
  StartSimulator("CLIM");
  ClearLog("CLIM");
  const RunResult r = Zavix({"match", "CLIM", "--r0", "100.04", "--a", "3.9083e-3", "--b",
                             "-5.775e-7", "--c", "-4.183e-12", "--min", "-50", "--max", "150"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Err.find("wrote 4 settings, each read back equal"), std::string::npos) << r.Err;
  const std::vector<LoggedRequest> writes = Writes("CLIM");
  ASSERT_EQ(writes.size(), 4u);
  EXPECT_EQ(writes[0].Code, 49);
  EXPECT_EQ(writes[1].Code, 50);
  EXPECT_EQ(writes[2].Code, 52);
  EXPECT_EQ(writes[3].Code, 51);
  // The same fit made here: the same bits on the wire.
  const ProbeCurve probe = PlatinumCurve("p", {100.04L, 3.9083e-3L, -5.775e-7L, -4.183e-12L});
  const RangeFit fit = FitRange(probe, {-50, 150, 0});
  ASSERT_TRUE(fit.Ok());
  EXPECT_EQ(FloatAt(writes[0]), fit.MeasureLow);
  EXPECT_EQ(FloatAt(writes[1]), fit.MeasureHigh);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(FloatAt(writes[2], 4 * k), fit.Table.K[k]) << k;
  EXPECT_EQ(writes[3].Bytes[3], fit.Degree);
  EXPECT_LE(WorstOf(r.Out), 0.001);
  // The entry's record, its as-found and its as-left.
  std::vector<std::string> kept = JournalFiles();
  EXPECT_EQ(kept.size(), 3u);
  auto has = [&](const char* suffix) {
    return std::any_of(kept.begin(), kept.end(), [&](const std::string& name) {
      return name.size() > std::strlen(suffix) &&
             name.compare(name.size() - std::strlen(suffix), std::string::npos, suffix) == 0;
    });
  };
  EXPECT_TRUE(has(".found.json") && has(".left.json") && has(".entry.json"));
  // The converter now holds the probe's table: accuracy against the probe says so, and against
  // the standard curve shows what the probe's R0, 0.04 % high, would cost: 0.10 C at 0 C,
  // growing with the resistance to 0.17 C at 150 C.
  const RunResult own = Zavix({"accuracy", "CLIM", "--r0", "100.04", "--a", "3.9083e-3", "--b",
                               "-5.775e-7", "--c", "-4.183e-12"});
  ASSERT_EQ(own.Status, 0) << own.Err;
  EXPECT_LE(std::fabs(WorstOf(own.Out)), 0.001) << own.Out;
  const RunResult standard = Zavix({"accuracy", "CLIM", "--sensor", "Pt 100 (3850)"});
  ASSERT_EQ(standard.Status, 0) << standard.Err;
  EXPECT_GT(std::fabs(WorstOf(standard.Out)), 0.16) << standard.Out;
  EXPECT_LT(std::fabs(WorstOf(standard.Out)), 0.18) << standard.Out;
}

TEST_F(MatchTest, DryRunPrintsTheFitAndWritesNothing) {
  StartSimulator("CLIM");
  ClearLog("CLIM");
  const RunResult r = Zavix({"match", "CLIM", "--sensor", "Pt 100 (3850)", "--min", "-200", "--max",
                             "850", "--degree", "9", "--dry-run"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_TRUE(Writes("CLIM").empty());
  EXPECT_TRUE(JournalFiles().empty());
  EXPECT_NE(r.Out.find("range 18.52008 to 390.48114 ohm"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("would write settings.linearization.degree: 5 -> 9"), std::string::npos)
      << r.Out;
  EXPECT_LE(WorstOf(r.Out), 0.01);
}

TEST_F(MatchTest, AccuracyOfTheCatalogueTableByDefault) {
  StartSimulator("CLIM");  // holds the Pt 100 table over -200 to 850
  const RunResult r = Zavix({"accuracy", "CLIM"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Out.find("against Pt 100 (3850)"), std::string::npos) << r.Out;
  EXPECT_NEAR(std::fabs(WorstOf(r.Out)), 0.185, 0.001) << r.Out;
}

TEST_F(MatchTest, CalibrationPointsGiveTheProbeAndTheirResiduals) {
  StartSimulator("CLIM");
  ClearLog("CLIM");
  WriteFile(Path("cert.csv"),
            "temperature,resistance\n-40,84.2912\n0,100.0120\n100,138.5190\n# fixed point\n"
            "231.928,187.9070\n");
  const RunResult r = Zavix(
      {"match", "CLIM", "--points", Path("cert.csv"), "--min", "-40", "--max", "200", "--dry-run"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Out.find("probe fitted from 4 points: R0 100.012"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("residual"), std::string::npos);
  EXPECT_TRUE(Writes("CLIM").empty());
}

TEST_F(MatchTest, WrongEntriesAreRefusedBeforeThePortIsUsed) {
  StartSimulator("CLIM");
  ClearLog("CLIM");
  WriteFile(Path("bad.csv"), "0,100\nabc,1\n");
  struct Row {
    std::vector<std::string> Args;
    const char* Message;
  };
  for (const Row& row : {
           Row{{"--sensor", "Pt 100 (3850)", "--min", "-250", "--max", "100"}, "holds from -200"},
           Row{{"--sensor", "Ni 100 (5000)", "--min", "100", "--max", "0"}, "lower end below"},
           Row{{"--sensor", "Pt 100 (3850)", "--min", "0", "--max", "100", "--degree", "10"},
               "1 to 9 or auto"},
           Row{{"--sensor", "Pt 99", "--min", "0", "--max", "100"}, "unknown sensor"},
           Row{{"--sensor", "Pt 100 (3850)", "--r0", "100", "--a", "0.0039", "--b", "0", "--min",
                "0", "--max", "100"},
               "give one of"},
           Row{{"--r0", "100", "--a", "0.0039", "--min", "0", "--max", "100"}, "--a and --b"},
           Row{{"--points", Path("bad.csv"), "--min", "0", "--max", "100"}, "bad.csv:2"},
       }) {
    std::vector<std::string> args = {"match", "CLIM"};
    args.insert(args.end(), row.Args.begin(), row.Args.end());
    const RunResult r = Zavix(args);
    EXPECT_EQ(r.Status, 2) << row.Message;
    EXPECT_NE(r.Err.find(row.Message), std::string::npos) << r.Err;
  }
  EXPECT_TRUE(Requests("CLIM").empty());
}

TEST_F(MatchTest, ThePlotShowsTheErrorCurve) {
  StartSimulator("CLIM");
  for (const char* file : {"error.png", "error.svg", "error.pdf"}) {
    const RunResult r = Zavix({"match", "CLIM", "--sensor", "Pt 100 (3850)", "--min", "-50",
                               "--max", "150", "--degree", "5", "--dry-run", "--plot", Path(file)});
    ASSERT_EQ(r.Status, 0) << r.Err;
  }
  EXPECT_EQ(ReadFile(Path("error.pdf")).rfind("%PDF", 0), 0u);
  EXPECT_NE(ReadFile(Path("error.svg")).find("<svg"), std::string::npos);
  // The PNG opens, and the red curve crosses the plot from one side to the other: a red pixel
  // in nearly every column of the plot area.
  cairo_surface_t* image = cairo_image_surface_create_from_png(Path("error.png").c_str());
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  const int stride = cairo_image_surface_get_stride(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  int columns = 0;
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) {
      const std::uint32_t p = *reinterpret_cast<const std::uint32_t*>(data + y * stride + 4 * x);
      const int red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, blue = p & 0xFF;
      if (red > 150 && green < 90 && blue < 90) {
        ++columns;
        break;
      }
    }
  }
  cairo_surface_destroy(image);
  EXPECT_GT(columns, width * 8 / 10);
  const RunResult r = Zavix({"match", "CLIM", "--sensor", "Pt 100 (3850)", "--min", "0", "--max",
                             "100", "--dry-run", "--plot", Path("error.gif")});
  EXPECT_EQ(r.Status, 2);
  EXPECT_NE(r.Err.find(".svg, .png or .pdf"), std::string::npos);
}

}  // namespace
