function ncalls = leak_loop (iterations)
  % Makes every kind of call, many times: good calls in both modes (and
  % their edge sizes), small-pivot stops, Null denominator errors and every
  % kind of refused call.  Any storage that one of them fails to give back
  % accumulates.  Returns the number of calls made; raises an error when a
  % call ends otherwise than expected.
  rand ('seed', 3); randn ('seed', 3);
  p0 = draw_mode0 (12, 10, 4, 5);
  p1 = draw_mode1 (10, 12, 8, 4);
  a0 = {0, 12, 10, p0.x, p0.y, p0.G, p0.B, 1};
  a1 = {1, 10, 12, p1.x, p1.y, p1.G, p1.B, 0, 8};

  stop = p0; stop.G(12+2, :) = 0;            % second centre pivot zero
  null0 = p0; null0.x(13) = null0.y(1);      % middle node = left node
  null1 = p1; null1.x(11) = null1.y(3);
  good = {
    a0
    [{0, 12, 10}, a0(4:7), {0}]
    a1
    {0, 0, 10, p0.x, p0.y, p0.G, p0.B, 1}    % no top rows
    {0, 12, 0, p0.x, p0.y, p0.G, p0.B, 1}    % no middle rows
    {1, 0, 12, p1.x, p1.y, p1.G, p1.B, 0, 8}
    {1, 10, 0, p1.x, p1.y, p1.G, p1.B, 0, 0}
    {0, 12, 10, stop.x, stop.y, stop.G, stop.B, 1}   % ends with flag 1
    {0, 12, 10, stop.x, stop.y, stop.G, stop.B, 0}
  };
  flags = [0 0 0 0 0 0 0 1 1];

  single_x = a0; single_x{4} = single(p0.x);
  sparse_G = a1; sparse_G{6} = sparse(p1.G);
  short_B = a0; short_B{7} = p0.B(1:end-1, :);
  narrow_B = a1; narrow_B{7} = p1.B(:, 1:2);
  bad = {
    % outputs, inputs, the identifier of the refusal
    5, a0(1:7),                                           'selvane:nargin'
    4, a0,                                                'selvane:nargout'
    5, a1(1:8),                                           'selvane:nargin'
    5, [{0, 12, 10}, a0(4:6), {real(p0.B)}, {1}],         'selvane:notComplex'
    5, [{3}, a0(2:end)],                                  'selvane:badMode'
    5, [{'0'}, a0(2:end)],                                'selvane:badArgument'
    5, [a0(1), {-1}, a0(3:end)],                          'selvane:badArgument'
    5, [a0(1), {NaN}, a0(3:end)],                         'selvane:badArgument'
    5, [a0(1:2), {[]}, a0(4:end)],                        'selvane:badArgument'
    5, [a0(1:7), {{1}}],                                  'selvane:badArgument'
    5, [a1(1:8), {2^31}],                                 'selvane:badArgument'
    5, single_x,                                          'selvane:badArgument'
    5, sparse_G,                                          'selvane:badArgument'
    5, short_B,                                           'selvane:badArgument'
    5, narrow_B,                                          'selvane:badArgument'
    5, {0, 12, 10, null0.x, null0.y, null0.G, null0.B, 1},    'selvane:nullDenominator'
    5, {1, 10, 12, null1.x, null1.y, null1.G, null1.B, 0, 8}, 'selvane:nullDenominator'
  };

  ncalls = 0;
  out = cell (1, 5);
  for it = 1:iterations
    for c = 1:numel (good)
      [out{:}] = selvane (good{c}{:});
      if (out{5} != flags(c))
        error ('good call %d ended with flag %g', c, out{5});
      end
    end
    for c = 1:rows (bad)
      o = cell (1, bad{c, 1});
      try
        [o{:}] = selvane (bad{c, 2}{:});
        error ('leak_loop:accepted', 'bad call %d was accepted', c);
      catch err
        if (! strcmp (err.identifier, bad{c, 3}))
          error ('leak_loop:wrongError', 'bad call %d raised %s "%s", expected %s', c, ...
                 err.identifier, err.message, bad{c, 3});
        end
      end
    end
    ncalls += numel (good) + rows (bad);
  end
end
