function test_paths (kernels)
  % Random calls of both modes through Octave's MEX interface: every
  % SELVANE_KERNEL with 1, 2, 3 and 7 threads (set with setenv between
  % calls) must return the identifier and message or the bits of every output element that
  % the scalar kernel on one thread returns.  test_paths (KERNELS) takes
  % only the kernels of the cell KERNELS (by default every kernel of
  % kernel_names and auto; ctest runs avx2 and avx512 as tests of their own, skipped on a CPU without them).  The calls take the hard paths:
  % interchanges (large middle entries), stops (a tiny middle row), equal
  % node pairs, NaN and Inf, r = 0..8, wider B, padded arrays.
  rand ('seed', 23); randn ('seed', 23);
  calls = arrayfun (@(k) draw_call (), 1:60, 'UniformOutput', false);
  want = under_path ('scalar', '1', @() cellfun (@(a) run_call (a), calls, 'UniformOutput', false));
  if (nargin < 1)
    kernels = [kernel_names(), {'auto'}];
  end
  run_over_paths ('paths', kernels, {'1', '2', '3', '7'}, ...
                  @() compare_all (calls, want));
end


function args = draw_call ()
  % One random call: sizes around multiples of 2, 4, 8 and the thread counts.
  sizes = [0 1 2 3 4 5 6 7 8 9 13 15 16 17 21 24 31 33];
  pick = @() sizes(randi (numel (sizes)));
  mode = double (rand () < 0.35);
  n1 = pick (); n2 = pick (); n3 = pick ();
  r = randi ([0 8]);
  rB = r + (rand () < 0.3) * randi (2);
  if (mode == 0)
    nx = n1 + 2*n2; ny = 2*n1 + n2; pivot = double (rand () < 0.75);
  else
    nx = n1 + n2; ny = n1 + n3; pivot = 0;
  end
  nx += (rand () < 0.3) * randi (3);          % padded rows
  ny += (rand () < 0.3) * randi (3);
  x = complex (-0.75 + 0.5 * rand (nx, 1), rand (nx, 1));
  y = complex (0.75 + 0.5 * rand (ny, 1), rand (ny, 1));
  G = crandn (nx, r);
  B = crandn (ny, rB);
  if (mode == 0 && n2 > 0)
    mid = n1 + (1:n2);
    G(mid, :) *= [1 2 4 16](randi (4));       % large middle entries: interchanges
    if (rand () < 0.3)                        % a tiny middle row: a stop
      G(n1 + randi (n2), :) *= 2^-100;
    end
  else
    G(1:n1, :) *= 0.25; B(1:n1, :) *= 0.25;   % bounded growth over n1 steps
  end
  if (rand () < 0.2 && nx > 0 && ny > 0)      % an equal node pair
    x(randi (nx)) = y(randi (ny));
  end
  if (rand () < 0.2 && numel (G) > 0)         % NaN or Inf
    v = [NaN Inf -Inf](randi (3));
    G(randi (numel (G))) = complex (v, 1);
  end
  args = {mode, n1, n2, complex(x), complex(y), complex(G), complex(B), pivot, n3};
end

function res = run_call (args)
  out = cell (1, 5);
  try
    [out{:}] = selvane (args{:});
    res = {'', cellfun(@bits_of, out, 'UniformOutput', false)};
  catch err
    res = {[err.identifier ' ' err.message], {}};
  end
end

function b = bits_of (a)
  % The bits of real and imaginary parts, every NaN as one pattern, the
  % shape and whether the array came back complex.
  re = real (a(:)); im = imag (a(:));
  re(isnan (re)) = NaN; im(isnan (im)) = NaN;
  b = {typecast(re, 'uint64'), typecast(im, 'uint64'), size(a), iscomplex(a)};
end

function compare_all (calls, want)
  for c = 1:numel (calls)
    got = run_call (calls{c});
    expect (strcmp (got{1}, want{c}{1}), 'call %d: error "%s", on the scalar path "%s"', c, got{1}, want{c}{1});
    for k = 1:numel (want{c}{2})
      expect (isequal (got{2}{k}, want{c}{2}{k}), 'call %d: output %d differs from the scalar path''s', c, k);
    end
  end
end
