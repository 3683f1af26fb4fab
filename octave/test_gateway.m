function test_gateway ()
  % The gateway as Octave calls it: argument counts and types in the order
  % they are checked, the reading of the scalars, the outputs.  Every call
  % goes through call_selvane, which also checks that the caller's arrays
  % come back unchanged.
  rand ('seed', 11); randn ('seed', 11);
  p0 = draw_mode0 (2, 3, 3);
  p1 = draw_mode1 (2, 3, 2, 2);
  a0 = {0, 2, 3, p0.x, p0.y, p0.G, p0.B, 1};        % a good mode-0 call
  a1 = {1, 2, 3, p1.x, p1.y, p1.G, p1.B, 0, 2};     % a good mode-1 call
  r0 = good (a0);
  r1 = good (a1);
  run_groups ('gateway', {
    'argument counts', @() counts (a0, a1)
    'complexity of x, y, G and B', @() types (a0, a1)
    'mode rounded to the nearest integer', @() modes (a0, a1, r0, r1)
    'inputs past the ones a mode reads are ignored', @() extra (a0, a1, r0, r1)
    'only the real part of the first element of a scalar counts', @() shapes (a0, a1, r0, r1)
    'logical and integer scalars are read by value', @() classes (a0, a1, r0, r1)
    'the outputs', @() outputs (a0, a1, r0, r1)
  });
end

function out = good (args)
  [out, err] = call_selvane (5, args);
  if (! isempty (err))
    error ('a good call failed: %s', err.message);
  end
end

function same (args, ref, what)
  out = good (args);
  expect (isequal (out, ref), '%s: the outputs differ from those of the plain call', what);
end

function counts (a0, a1)
  nin = 'Wrong number of input arguments';
  nout = 'Wrong number of output arguments';
  cases = {
    % outputs, inputs, message
    5, a0(1:7), nin
    3, a0(1:7), nin          % the input count is checked first
    0, a0(1:7), nin
    5, {}, nin
    5, a1(1:8), nin          % mode 1 needs n3
    4, a0, nout
    6, a0, nout
    1, a0, nout
    0, a0, nout
    4, a1, nout
    4, a1(1:8), nout         % the output count is checked before the mode is read
  };
  for c = cases'
    expect_error (c{1}, c{2}, c{3});
  end
end

function types (a0, a1)
  msg = 'Wrong type of input arguments';
  for a = {a0, a1}
    args = a{1};
    for i = 4:7
      bad = args;
      bad{i} = real (bad{i});
      expect_error (5, bad, msg);
    end
    % The types are checked before any scalar is read or the mode is judged.
    bad = args; bad{7} = real (bad{7}); bad{1} = 3;
    expect_error (5, bad, msg);
    bad = args; bad{7} = real (bad{7}); bad{2} = 'abc';
    expect_error (5, bad, msg);
    bad = args; bad(4:7) = cellfun (@real, bad(4:7), 'UniformOutput', false);
    expect_error (5, bad, msg);
  end
  % Complex storage with all imaginary parts zero is complex all the same.
  p = draw_mode1 (2, 2, 2, 2);
  args = {1, 2, 2, complex(real(p.x)), p.y, p.G, complex(real(p.B)), 0, 2};
  good (args);
end

function modes (a0, a1, r0, r1)
  cases = {
    % mode, runs as (0, 1, or [] for refused)
     0.4,  0
    -0.4,  0
     0.5,  1
     1.4,  1
    -0.5,  []
     1.5,  []
     2,    []
     3,    []
    -1,    []
  };
  for c = cases'
    [m, runs] = c{:};
    if (isempty (runs))
      for args = {a0, a1}
        bad = args{1}; bad{1} = m;
        expect_error (5, bad, 'First arguments is wrong');
      end
    elseif (runs == 0)
      args = a0; args{1} = m;
      same (args, r0, sprintf ('mode %g', m));
    else
      args = a1; args{1} = m;
      same (args, r1, sprintf ('mode %g', m));
    end
  end
end

function extra (a0, a1, r0, r1)
  same ([a0, {'not read', {}}], r0, 'mode 0 with ten inputs');
  same ([a0, {struct()}], r0, 'mode 0 with a ninth input that is no number');
  same ([a1, {'not read'}], r1, 'mode 1 with ten inputs');
  same ([a1, {[], {}, 7}], r1, 'mode 1 with twelve inputs');
  args = a1; args{8} = 1;
  same (args, r1, 'mode 1 with pivot on');
end

function replaced (cases, a0, a1, r0, r1)
  % Each row {input, value, mode}: the good call of that mode with one input
  % replaced by value must give the same outputs as the good call itself.
  for c = cases'
    [i, v, m] = c{:};
    if (m == 0)
      args = a0; ref = r0;
    else
      args = a1; ref = r1;
    end
    args{i} = v;
    same (args, ref, sprintf ('input %d given as %s %s', i, class (v), mat2str (v)));
  end
end

function shapes (a0, a1, r0, r1)
  cases = {
    % input, value, call
    1, [0 1 1],              0
    1, complex(0.4, 5),     0
    1, [1; 0],               1
    1, complex(1, -3),      1
    2, [2 7 7],              0
    2, [2; -1],              1
    3, complex(3, 9),       0
    3, [3 0; 0 0],           1
    8, [1; 0],               0
    8, complex(1, 0),       0
    9, complex([2 5], [3 3]), 1
  };
  replaced (cases, a0, a1, r0, r1);
end

function classes (a0, a1, r0, r1)
  cases = {
    % input, value, call
    8, true,        0
    8, int8(1),    0
    2, int32(2),   0
    3, uint8(3),   0
    2, single(2.4), 0
    3, int64(3),   0
    1, true,        1
    1, single(1),  1
    1, uint16(1),  1
    9, int64(2),   1
    9, single(1.5), 1       % rounds to 2
    1, false,       0
  };
  replaced (cases, a0, a1, r0, r1);
  % pivot = false is off, like 0.
  args = a0; args{8} = 0; ref = good (args);
  args{8} = false;
  same (args, ref, 'pivot given as false');
end

function outputs (a0, a1, r0, r1)
  for c = {a0, r0; a1, r1}'
    [args, out] = c{:};
    for i = 1:4
      expect (strcmp (class (out{i}), 'double') && iscomplex (out{i}) ...
              && isequal (size (out{i}), size (args{3+i})), ...
              'output %d is not a complex double of the input''s shape', i);
    end
    flag = out{5};
    expect (strcmp (class (flag), 'double') && isreal (flag) && isequal (size (flag), [1 1]) ...
            && flag == 0, 'flag is not a real 1x1 double 0');
  end
  % The copies are the module's own: a second call gives the same again.
  expect (isequal (good (a0), r0) && isequal (good (a1), r1), 'repeated calls differ');
end
