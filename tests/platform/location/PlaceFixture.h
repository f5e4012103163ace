#pragma once

// A small place index for the location tests: a few places whose distances and sizes show the
// rules (Tokyo with a neighbourhood and a suburb city, two Parises, a section of Paris, places
// either side of the 180th meridian and one in the far north). Some Chinese names have a
// Traditional form of their own.
namespace corvane::location::fixtures {

inline constexpr const char* kPlaceFixture =
    "# places for tests\n"
    "countries 5\n"
    "JP\tJapan\t日本\n"
    "FR\tFrance\t法国\t法國\n"
    "US\tUnited States\t美国\n"
    "FJ\tFiji\t斐济\n"
    "NO\tNorway\t挪威\n"
    "areas 5\n"
    "Tokyo\t东京都\t東京都\n"
    "Shibuya-ku\t\n"
    "Ile-de-France\t法兰西岛\n"
    "Texas\t得克萨斯州\n"
    "Oklahoma\t\n"
    "places 14\n"
    "356895\t1396917\tC\t8336599\t0\t0\t-1\tTokyo\t东京\t東京\n"
    "356773\t1396859\tT\t8629\t0\t0\t1\tHatsudai\t初台\n"
    "356833\t1395597\tB\t0\t0\t0\t-1\tMitaka\t三鹰\t三鷹\n"
    "357992\t1394686\tT\t340000\t0\t0\t-1\tTokorozawa\t所泽\n"
    "357253\t1395380\tT\t200000\t0\t0\t-1\tNishi-Tokyo\t\n"
    "488534\t23488\tC\t2138551\t1\t2\t-1\tParis\t巴黎\n"
    "488867\t23431\tS\t0\t1\t2\t-1\tMontmartre\t\n"
    "336609\t-955555\tT\t24171\t2\t3\t-1\tParis\t帕里斯\n"
    "343856\t-961286\tT\t2300\t2\t4\t-1\tAtoka\t\n"
    "0\t1799000\tT\t600\t3\t-1\t-1\tEastpoint\t\n"
    "0\t-1795000\tT\t600\t3\t-1\t-1\tWestpoint\t西角\n"
    "782000\t156000\tT\t2400\t4\t-1\t-1\tNorthpoint\t北角\n"
    "624720\t61549\tT\t52000\t4\t-1\t-1\tÅlesund\t\n"
    "450000\t100000\tT\t600\t1\t-1\t-1\tHamlet\t\n";

}  // namespace corvane::location::fixtures
