function test_memory ()
  % Many calls of every kind (see leak_loop) must not make Octave's resident
  % memory grow: a lost scratch block, copy or flag per call would add up
  % to megabytes over these calls.
  leak_loop (200);                  % let Octave's own caches settle
  before = rss_kib ();
  n = leak_loop (3000);
  grown = rss_kib () - before;
  printf ('%d calls: resident memory grew by %d KiB\n', n, grown);
  expect (grown < 2048, 'resident memory grew by %d KiB over %d calls', grown, n);
end

function kib = rss_kib ()
  text = fileread ('/proc/self/status');
  kib = str2double (regexp (text, 'VmRSS:\s*(\d+)', 'tokens', 'once'){1});
end
