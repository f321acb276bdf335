// The checks of a host and an address setting.
#include "settings/host_grammar.h"

#include <gtest/gtest.h>

namespace {

// The checks of a value, whatever its source, at the edges of what passes.
TEST(HostGrammarTest, HostsAndAddresses) {
  struct Case {
    const char* value;
    bool host, address;
  };
  const Case cases[] = {
      {"h", true, false},
      {"tickets.example:8080", true, false},
      {"a-b_c.D9", true, false},
      {"h:1", true, false},
      {"h:65535", true, false},
      {"h:00080", true, false},
      {"h:0", false, false},
      {"h:65536", false, false},
      {"h:080800", false, false},
      {"h:", false, false},
      {":80", false, false},
      {"", false, false},
      {"h h", false, false},
      {"h/x", false, false},
      {"h:80:81", false, false},
      {"h\xC3\xA9", false, false},
      {"127.0.0.1", true, false},
      {"[::]", true, false},
      {"[::1]:8306", true, false},
      {"[1:2:3:4:5:6:7:8]", true, false},
      {"[1:2:3:4:5:6:7::]", true, false},
      {"[1:2:3:4:5:6:1.2.3.4]", true, false},
      {"[::ffff:127.0.0.1]", true, false},
      {"[1:2:3:4:5:6:7]", false, false},
      {"[1:2:3:4:5:6:7:8::]", false, false},
      {"[::1.2.3]", false, false},
      {"[::1.2.3.256]", false, false},
      {"[1.2.3.4::]", false, false},
      {"[12345::]", false, false},
      {"[::g]", false, false},
      {"[::1]8306", false, false},
      {"[::1]:", false, false},
      {"http://h", false, true},
      {"HTTPS://h:443/p?q#f", false, true},
      {"http://[::1]:8306/", false, true},
      {"http://h?x=1", false, true},
      {"http://", false, false},
      {"http://h:0/", false, false},
      {"http://h/a b", false, false},
      {"http://h/\x7F", false, false},
      {"https:/h", false, false},
      {"ftp://h/", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(IsHostSetting(c.value), c.host);
    EXPECT_EQ(IsAddressSetting(c.value), c.address);
  }
}

}  // namespace
