function test_reference (kernels)
  % The reference results through Octave's own MEX interface: every call of
  % tests/support/reference.txt, under every SELVANE_KERNEL and
  % SELVANE_NUM_THREADS (set with setenv between calls), must return the
  % file's message and identifier or the file's bits in every element of
  % every output.  test_reference (KERNELS) takes only the values of the
  % cell KERNELS (by default unset, every kernel of kernel_names, auto and
  % an unknown name; '' for unset; ctest runs avx2 and avx512 as tests of
  % their own, skipped on a CPU without them).
  here = fileparts (mfilename ('fullpath'));
  cases = read_reference (fullfile (here, '..', 'tests', 'support', 'reference.txt'));
  expect (numel (cases) > 0, 'the reference file holds no cases');
  if (nargin < 1)
    kernels = [{''}, kernel_names(), {'auto', 'unknown-kernel'}];
  end
  run_over_paths ('reference', kernels, ...
                  {'', '1', '2', '3', '7'}, @() replay_all (cases));
end


function replay_all (cases)
  for c = cases
    [out, err] = replay (c.args);
    for k = 1:4
      a = c.args{3 + k};
      expect (isequal ({typecast(real (a(:)), 'uint64'), typecast(imag (a(:)), 'uint64'), size(a)}, ...
                       c.inbits{k}), '%s: input %d was written', c.name, 3 + k);
    end
    if (! isempty (c.error))
      expect (! isempty (err), '%s: no error, expected "%s"', c.name, c.error);
      expect (any (strcmp (err.message, {c.error, ['selvane: ' c.error]})), ...
              '%s: error "%s", expected "%s"', c.name, err.message, c.error);
      expect (strcmp (err.identifier, c.identifier), '%s: identifier "%s", expected "%s"', ...
              c.name, err.identifier, c.identifier);
      continue;
    end
    expect (isempty (err), '%s: error "%s"', c.name, message_of (err));
    expect (isa (out{5}, 'double') && isreal (out{5}) && isscalar (out{5}) ...
            && same_bits (typecast (out{5}, 'uint64'), c.flag, out{5}, c.flag), ...
            '%s: flag is %g', c.name, out{5});
    names = 'xyGB';
    for k = 1:4
      want = c.out{k};
      got = out{k};
      expect (isa (got, 'double') && isequal (size (got), want{3}), ...
              '%s: %s is %s, expected %dx%d', c.name, names(k), mat2str (size (got)), want{3});
      re = real (got(:));
      expect (same_bits (typecast (re, 'uint64'), want{1}), '%s: real parts of %s differ at %s', ...
              c.name, names(k), first_difference (typecast (re, 'uint64'), want{1}));
      if (iscomplex (got))
        im = imag (got(:));
        expect (same_bits (typecast (im, 'uint64'), want{2}), '%s: imaginary parts of %s differ at %s', ...
                c.name, names(k), first_difference (typecast (im, 'uint64'), want{2}));
      else
        % Octave makes an output with no nonzero imaginary part real, which
        % drops the signs of its zeros: then every expected part is a zero.
        expect (all (bitshift (want{2}, 1) == 0), ...
                '%s: %s came back real, expected nonzero imaginary parts', c.name, names(k));
      end
    end
  end
end

function [out, err] = replay (args)
  % A direct call: call_selvane's full snapshots of the inputs would cost
  % more than the calls; the caller compares the inputs' bits afterwards.
  out = cell (1, 5);
  err = [];
  try
    [out{:}] = selvane (args{:});
  catch e
    err = e;
  end
end

function ok = same_bits (got, want, varargin)
  % Equal bits, or both NaN (the payload of a NaN result is not fixed).
  g = typecast (got, 'double');
  w = typecast (want, 'double');
  ok = numel (got) == numel (want) && all (got == want | (isnan (g) & isnan (w)));
end

function s = first_difference (got, want)
  g = typecast (got, 'double');
  w = typecast (want, 'double');
  i = find (! (got == want | (isnan (g) & isnan (w))), 1);
  s = sprintf ('element %d: %s, expected %s', i, num2hex (g(i)), num2hex (w(i)));
end

function m = message_of (err)
  m = '';
  if (! isempty (err))
    m = err.message;
  end
end
