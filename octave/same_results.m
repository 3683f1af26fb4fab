function same_results (refmex)
  % The selvane on the path and the MEX-file refmex, another build of the
  % same sources, give the same outputs bit for bit, in both modes, with
  % and without pivoting, on problems big enough for every code path;
  % refmex is called under the name selvane_ref from a folder of its own.
  % Then the solvers on the path (selvane_solve and selvane_toeplitz, with
  % the solvers' engine beside them) against those in refmex's folder, on
  % systems that take the elimination (n > 400 for selvane_toeplitz) and
  % refinement: the same bits.
  d = tempname ();
  mkdir (d);
  unwind_protect
    copyfile (refmex, fullfile (d, 'selvane_ref.mex'));
    addpath (d);
    rand ('seed', 3); randn ('seed', 3);
    p0 = draw_mode0 (60, 70, 5, 6);
    p1 = draw_mode1 (80, 60, 70, 4, 5);
    calls = {
      {0, 60, 70, p0.x, p0.y, p0.G, p0.B, 1}
      {0, 60, 70, p0.x, p0.y, p0.G, p0.B, 0}
      {1, 80, 60, p1.x, p1.y, p1.G, p1.B, 0, 70}
    };
    for k = 1:numel (calls)
      args = calls{k};
      [a{1:5}] = selvane (args{:});
      [b{1:5}] = selvane_ref (args{:});
      expect (isequal (hexes (a), hexes (b)), ...
              'call %d (mode %d): %s and %s differ', k, args{1}, which ('selvane'), refmex);
    end
    rmpath (d);
  unwind_protect_cleanup
    confirm_recursive_rmdir (false, 'local');
    rmdir (d, 's');
  end_unwind_protect
  printf ('%s gives the same bits as %s\n', which ('selvane'), refmex);

  n = 150;
  x = exp (2i * pi * (0:n-1)' / n); y = exp (2i * pi * ((0:n-1)' + 0.5) / n);
  G = crandn (n, 2); B = crandn (n, 2); rhs = crandn (n, 2);
  m = 450;
  c = crandn (m, 1); r = crandn (m, 1); tb = crandn (m, 1);
  here = {which('selvane_solve'), which('selvane_toeplitz')};
  got = {selvane_solve(x, y, G, B, rhs), selvane_toeplitz(c, r, tb)};
  refdir = fileparts (refmex);
  addpath (refdir);
  unwind_protect
    there = {which('selvane_solve'), which('selvane_toeplitz')};
    want = {selvane_solve(x, y, G, B, rhs), selvane_toeplitz(c, r, tb)};
  unwind_protect_cleanup
    rmpath (refdir);
  end_unwind_protect
  for k = 1:2
    expect (! strcmp (here{k}, there{k}), 'both runs of the solver took %s', here{k});
    expect (isequal (hexes (got(k)), hexes (want(k))), '%s and %s differ', here{k}, there{k});
  end
  printf ('%s and %s give the same bits as those in %s\n', here{:}, refdir);
end

function h = hexes (c)
  h = cellfun (@(a) [num2hex(real (a(:))); num2hex(imag (a(:)))], c, 'UniformOutput', false);
end
