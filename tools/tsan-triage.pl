#!/usr/bin/perl
# Sorts ThreadSanitizer reports into ours and the libraries'. Qt and libcurl are built
# without instrumentation, so TSan cannot see their locks and reports races inside them;
# a suppression file cannot tell those apart from races with our code (it drops a report
# when either stack matches), so the reports are read here instead.
#
# A report is ours when one of its racing accesses
#   - has, as its topmost frame outside the sanitizer runtime, the C and C++ runtimes and
#     inline library headers, a frame of our sources, or
#   - runs on a thread other than the main thread and has a frame of our sources anywhere
#     (the threads we start run our code from their first frame; the main thread always
#     has our main() at its bottom, so there only the top counts).
# Any other kind of report (lock-order inversion, thread leak, signal misuse, ...) is ours
# when one of its stacks has a frame of our sources as its topmost frame.
#
#   perl tools/tsan-triage.pl <source-root> <report-file>...
# Prints one line per distinct report of ours with its first report in full, and a count
# of the libraries' reports; exits 1 when any report is ours.
use strict;
use warnings;

my $root = shift @ARGV or die "usage: tsan-triage.pl <source-root> <report-file>...\n";
$root =~ s{/*$}{/};
my $skip = qr{libsanitizer|/libtsan\.so|/libc\.so|/libstdc\+\+\.so|/libm\.so|^\s*#\d+\s+<null>\s+<null>\s+\(\S+_(test|bench|fuzz)\+|/usr/include/};

# A frame as "function file:line", the function without its parameter list.
sub Place {
  my ($frame) = @_;
  my ($function) = $frame =~ /^\s*#\d+\s+([^(\s]+)/;
  my ($where) = $frame =~ /(\S+:\d+)(?::\d+)?\s+\(/;
  return ($function // '?') . ' ' . ($where // '?');
}

my (%ours, %first, $library, $total);
$library = 0;
$total = 0;
for my $file (@ARGV) {
  open(my $in, '<', $file) or die "$file: $!\n";
  local $/;
  my $text = <$in>;
  close $in;
  while ($text =~ /(WARNING: ThreadSanitizer:.*?\nSUMMARY: ThreadSanitizer:[^\n]*)/gs) {
    my $report = $1;
    $total++;
    my ($kind) = $report =~ /WARNING: ThreadSanitizer: ([^(\n]+)/;
    $kind =~ s/\s+$//;
    # Every stack of the report; a racing access's stack knows its thread.
    my @stacks;
    my $current;
    for my $line (split /\n/, $report) {
      if ($line =~ /^\s+#\d+\s/) {
        unless ($current) {
          $current = { access => 0, main => 0, frames => [] };
          push @stacks, $current;
        }
        push @{ $current->{frames} }, $line;
        next;
      }
      undef $current;
      if ($line =~ /^\s+(?:Previous )?(?:atomic )?(?:read|write|Read|Write)\b.*\bby (main thread|thread T\d+)/) {
        $current = { access => 1, main => ($1 eq 'main thread'), frames => [] };
        push @stacks, $current;
      }
    }
    my @why;
    for my $stack (@stacks) {
      # In a race only the two accesses count, not where its mutexes or threads began.
      next if $kind eq 'data race' && !$stack->{access};
      my @frames = @{ $stack->{frames} };
      my ($top) = grep { $_ !~ $skip } @frames;
      $top //= '';
      my ($own) = grep { index($_, $root) >= 0 } @frames;
      if (index($top, $root) >= 0) {
        push @why, $top;
      } elsif ($kind eq 'data race' && $stack->{access} && !$stack->{main} && defined $own) {
        push @why, $own;
      }
    }
    if (@why) {
      my $key = "$kind: " . join(' | ', map { Place($_) } @why);
      $ours{$key}++;
      $first{$key} //= $report;
    } else {
      $library++;
    }
  }
}

my $own = 0;
$own += $_ for values %ours;
for my $key (sort { $ours{$b} <=> $ours{$a} } keys %ours) {
  print "OURS ($ours{$key}x) $key\n";
}
for my $key (sort { $ours{$b} <=> $ours{$a} } keys %ours) {
  print "\n---- first report of: $key\n$first{$key}\n";
}
print "ThreadSanitizer: $total reports, $own with our code, $library inside uninstrumented libraries only.\n";
exit($own ? 1 : 0);
