function test_badinput ()
  % Calls the routines cannot serve are refused with a message naming the
  % argument; afterwards the caller's arrays are unchanged and Octave makes
  % a good call (both checked by expect_error for every case).
  rand ('seed', 5); randn ('seed', 5);
  p0 = draw_mode0 (2, 3, 3);      % x 8, y 7, G 8x3, B 7x3: exactly the sizes needed
  p1 = draw_mode1 (2, 3, 2, 2);   % x 5, y 4, G 5x2, B 4x2
  a0 = {0, 2, 3, p0.x, p0.y, p0.G, p0.B, 1};
  a1 = {1, 2, 3, p1.x, p1.y, p1.G, p1.B, 0, 2};
  run_groups ('bad input', {
    'scalars out of their domain', @() scalars (a0, a1)
    'scalars that cannot be read', @() unreadable (a0, a1)
    'x, y, G and B of another class or sparse', @() arrays (a0, a1)
    'arrays too small for the mode and block sizes', @() sizes (a0, a1)
    'arrays larger than needed are accepted and their extra entries kept', @() larger (p0, p1)
    'the mode and type checks come before the new ones', @() order (a0, a1)
    'errors raised during the elimination', @() nulldenominator (p0, p1)
  });
end

function run_table (a0, a1, cases)
  % cases: rows of {call (0 or 1), input number, value, message}
  for c = cases'
    [m, i, v, message] = c{:};
    if (m == 0)
      args = a0;
    else
      args = a1;
    end
    args{i} = v;
    expect_error (5, args, message);
  end
end

function scalars (a0, a1)
  range = 'must be finite and round to a 32-bit integer';
  run_table (a0, a1, {
    0, 2, -1,           'n1 must not be negative'
    0, 2, -0.5,         'n1 must not be negative'      % rounds to -1
    1, 3, -2,           'n2 must not be negative'
    1, 9, -1,           'n3 must not be negative'
    0, 2, NaN,          ['n1 ' range]
    0, 3, Inf,          ['n2 ' range]
    0, 8, -Inf,         ['pivot ' range]
    1, 9, NaN,          ['n3 ' range]
    0, 2, 2^31,         ['n1 ' range]
    0, 2, -2^31 - 1,    ['n1 ' range]
    0, 8, 2147483647.5, ['pivot ' range]
    0, 3, single(Inf),  ['n2 ' range]
    1, 9, 1e300,        ['n3 ' range]
    0, 1, NaN,          'First arguments is wrong'
    1, 1, 2^40,         'First arguments is wrong'
  });
  % In range, though unusual: the extremes of int32 reach the size checks,
  % and a negative pivot is a nonzero one.
  run_table (a0, a1, {
    0, 2, 2147483647,   'x must have at least 2147483653 elements for this mode and these block sizes, not 8'
    0, 2, -2^31 + 0.4,  'n1 must not be negative'
  });
  args = a0; args{8} = -1;
  ref = call_selvane (5, a0);
  expect (isequal (call_selvane (5, args), ref), 'pivot = -1 does not act as pivoting on');
  args = a0; args{2} = 2.4; args{3} = 3.4;
  expect (isequal (call_selvane (5, args), ref), 'sizes 2.4 and 3.4 are not read as 2 and 3');
end

function unreadable (a0, a1)
  cases = {};
  names = {'mode', 'n1', 'n2', 'pivot', 'n3'};
  slots = [1 2 3 8 9];
  values = {[], zeros(0, 3), 'a', {2}, struct('n', 2), sparse(2), @sin};
  for s = 1:numel (slots)
    for v = values
      cases(end+1, :) = {1, slots(s), v{1}, [names{s} ' must be a full, non-empty numeric or logical scalar']};
    end
  end
  run_table (a0, a1, cases);
  % In mode 0 the ninth input is never read, whatever it is.
  for v = values
    [~, err] = call_selvane (5, [a0, v]);
    expect (isempty (err), 'mode 0 read its ninth input');
  end
end

function arrays (a0, a1)
  cases = {};
  names = {'x', 'y', 'G', 'B'};
  for i = 1:4
    for m = 0:1
      a = {a0, a1}{m + 1};
      v = a{3 + i};
      cases(end+1, :) = {m, 3 + i, single(v), [names{i} ' must be of class double']};
      cases(end+1, :) = {m, 3 + i, sparse(v), [names{i} ' must be a full array, not sparse']};
    end
  end
  % A dimension beyond 32-bit indexing (an empty array need not be big).
  cases(end+1, :) = {1, 6, complex(zeros(2^31, 0)), 'G has a dimension or element count beyond 32-bit indexing'};
  cases(end+1, :) = {0, 7, complex(zeros(0, 2^31)), 'B has a dimension or element count beyond 32-bit indexing'};
  run_table (a0, a1, cases);
end

function sizes (a0, a1)
  few = ' for this mode and these block sizes, not ';
  % mode 0 with n1 = 2, n2 = 3: x and G need 8, y and B need 7;
  % mode 1 with n1 = 2, n2 = 3, n3 = 2: x and G need 5, y and B need 4.
  run_table (a0, a1, {
    0, 4, a0{4}(1:7),       ['x must have at least 8 elements' few '7']
    0, 4, complex([]),      ['x must have at least 8 elements' few '0']
    0, 5, a0{5}(1:6),       ['y must have at least 7 elements' few '6']
    0, 6, a0{6}(1:7, :),    ['G must have at least 8 rows' few '7']
    0, 7, a0{7}(1:6, :),    ['B must have at least 7 rows' few '6']
    0, 7, a0{7}(:, 1:2),    'B must have at least as many columns as G (3), not 2'
    1, 4, a1{4}(1:4),       ['x must have at least 5 elements' few '4']
    1, 5, a1{5}(1:3),       ['y must have at least 4 elements' few '3']
    1, 6, a1{6}(1:4, :),    ['G must have at least 5 rows' few '4']
    1, 7, a1{7}(1:3, :),    ['B must have at least 4 rows' few '3']
    1, 7, a1{7}(:, 1),      'B must have at least as many columns as G (2), not 1'
    1, 9, 3,                ['y must have at least 5 elements' few '4']    % n3 counts in mode 1
    1, 3, 4,                ['x must have at least 6 elements' few '5']
    0, 3, 4,                ['x must have at least 10 elements' few '8']
    0, 2, 3,                ['x must have at least 9 elements' few '8']
  });
  % G given as a row vector has one row, however many elements it holds.
  args = a1; args{6} = a1{6}(:).';
  expect_error (5, args, ['G must have at least 5 rows' few '1']);
end

function larger (p0, p1)
  % Extra entries of x and y and extra rows of G and B take no part: the
  % outputs agree with those of the exact sizes and the extras come back
  % as they were.  The two extra columns of B are B's first column and
  % twice it (exact): mode 1 leaves them as they are, mode 0 updates them
  % by the same operations as that column, so they come back as its
  % result and twice that, bit for bit.
  pad = @(a, n) [a; crandn(n, columns (a))];
  for c = {0, p0, 2, 3, {1}; 1, p1, 2, 3, {0, 2}}'
    [m, p, n1, n2, tail] = c{:};
    ref = call_selvane (5, [{m, n1, n2, p.x, p.y, p.G, p.B}, tail]);
    extra = pad ([p.B(:, 1), 2 * p.B(:, 1)], 1);
    big = {pad(p.x, 2), pad(p.y, 3), pad(p.G, 4), [pad(p.B, 1), extra]};
    [out, err] = call_selvane (5, [{m, n1, n2}, big, tail]);
    expect (isempty (err), 'mode %d with larger arrays was refused', m);
    for i = 1:4
      want = big{i};
      want(1:rows (ref{i}), 1:columns (ref{i})) = ref{i};
      if (i == 4 && m == 0)
        want(1:rows (p.B), columns (p.B)+(1:2)) = [ref{4}(:, 1), 2 * ref{4}(:, 1)];
      end
      expect (isequal (out{i}, want), 'mode %d: output %d differs from the exact-size call', m, i);
    end
  end
end

function order (a0, a1)
  % A call with mode 3 is refused for its mode whatever else is wrong;
  % a real B is refused for its type before any scalar is read.
  bad = a0; bad{1} = 3; bad{2} = -5; bad{4} = single(bad{4}); bad{7} = bad{7}(1:2, :);
  expect_error (5, bad, 'First arguments is wrong');
  bad = a1; bad{7} = real (bad{7}); bad{2} = 'n1'; bad{3} = NaN;
  expect_error (5, bad, 'Wrong type of input arguments');
  % Mode 1 with eight inputs is refused before n3 (absent) could be read.
  expect_error (5, a1(1:8), 'Wrong number of input arguments');
  % The scalars are judged in their order: n1, n2, pivot, n3, then arrays.
  bad = a1; bad{2} = -1; bad{3} = NaN; bad{9} = -1; bad{4} = single(bad{4});
  expect_error (5, bad, 'n1 must not be negative');
  bad{2} = 2;
  expect_error (5, bad, ['n2 must be finite and round to a 32-bit integer']);
  bad{3} = 3;
  expect_error (5, bad, 'n3 must not be negative');
  bad{9} = 2;
  expect_error (5, bad, 'x must be of class double');
end

function nulldenominator (p0, p1)
  % Coinciding nodes where an entry is needed: the routine gives up midway;
  % nothing of the caller's changes and Octave goes on.
  q = p1; q.x(3) = q.y(1);             % x of row n1+1 against y of column 1
  expect_error (5, {1, 2, 3, q.x, q.y, q.G, q.B, 0, 2}, 'Null denominator');
  q = p1; q.x(2) = q.y(4);             % x of row 2 against y of column n1+2
  expect_error (5, {1, 2, 3, q.x, q.y, q.G, q.B, 0, 2}, 'Null denominator');
  for pivot = [0 1]
    q = p0; q.x(4) = q.y(1);           % a middle node equal to a left one
    expect_error (5, {0, 2, 3, q.x, q.y, q.G, q.B, pivot}, 'Null denominator');
    q = p0; q.x(6) = q.y(4);           % bottom node 1 equal to centre node 2
    expect_error (5, {0, 2, 3, q.x, q.y, q.G, q.B, pivot}, 'Null denominator');
  end
end
